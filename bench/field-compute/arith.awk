# Field 1 + field 9 / field 1 with 2 decimals, inserted after field 9.
{
    $9 = $9 OFS sprintf("%.2f", $1 + $9 / $1)
    print
}
