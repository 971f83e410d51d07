# Type 0 (JAN/EAN) check digits of field 1: a wrong last digit is corrected.
{
    s = $1
    n = length(s)
    if ((n == 8 || n == 13) && s ~ /^[0-9]+$/) {
        sum = 0
        w = 3
        for (i = n - 1; i >= 1; i--) {
            sum += substr(s, i, 1) * w
            w = 4 - w
        }
        c = (10 - sum % 10) % 10
        if (substr(s, n, 1) != c) $1 = substr(s, 1, n - 1) c
    }
    print
}
