# Field 1 + field 9 / field 1 with 2 decimals, inserted after field 9. printf rounds a
# value that lies exactly halfway to the even digit; the program rounds it away from
# zero, so an exact half (found from the value's whole decimal expansion, looked at only
# when the value times 200 is a whole number) is nudged away from zero first.
function fixed2(v,    s, i) {
    if (v * 200 == int(v * 200)) {
        s = sprintf("%.60f", v)
        i = index(s, ".")
        if (substr(s, i + 3) ~ /^50*$/) v += v < 0 ? -0.001 : 0.001
    }
    return sprintf("%.2f", v)
}
{
    $9 = $9 OFS fixed2($1 + $9 / $1)
    print
}
