# The byte length of fields 2 and 5 inserted after each.
{
    $2 = $2 OFS length($2)
    $5 = $5 OFS length($5)
    print
}
