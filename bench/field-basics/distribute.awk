# Field 10 distributed into four new fields after it: equal to -v E, containing -v C,
# starting with -v P, ending with -v S; only the first match receives the text, and
# the source is emptied when it went somewhere.
{
    k = $10; a = b = c = d = ""
    if (k == E) a = k
    else if (index(k, C) > 0) b = k
    else if (substr(k, 1, length(P)) == P) c = k
    else if (length(k) >= length(S) && substr(k, length(k) - length(S) + 1) == S) d = k
    $10 = (a b c d == "" ? k : "") OFS a OFS b OFS c OFS d
    print
}
