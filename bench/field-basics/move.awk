# Field 12, when not empty, copied into fields 7 and 8 where they contain -v T, and
# emptied when it went somewhere.
{
    s = $12
    if (s != "") {
        m = 0
        if (index($7, T) > 0) { $7 = s; m = 1 }
        if (index($8, T) > 0) { $8 = s; m = 1 }
        if (m) $12 = ""
    }
    print
}
