# Fields 2 and 3 joined with a blank into field 2 (an empty field adds nothing).
{
    j = $2
    if ($3 != "") j = (j == "" ? $3 : j " " $3)
    s = $1 OFS j
    for (i = 4; i <= NF; i++) s = s OFS $i
    print s
}
