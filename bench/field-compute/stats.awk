# Two passes over the file: the mean and standard deviation of field 9, then the
# deviation score of each record with 2 decimals after field 9. The file is given twice.
NR == FNR {
    n++
    s += $9
    q += $9 * $9
    next
}
FNR == 1 {
    mean = s / n
    sd = sqrt(q / n - mean * mean)
}
{
    $9 = $9 OFS sprintf("%.2f", ($9 - mean) / sd * 10 + 50)
    print
}
