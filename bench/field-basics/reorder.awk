# Field 5 moved to the front.
{
    s = $5
    for (i = 1; i <= NF; i++) if (i != 5) s = s OFS $i
    print s
}
