# Fields 3 and 7 deleted.
{
    s = ""
    n = 0
    for (i = 1; i <= NF; i++) {
        if (i == 3 || i == 7) continue
        s = n++ ? s OFS $i : $i
    }
    print s
}
