# Field 4 cut after its leading run of half-width digits.
{
    match($4, /^[0-9]*/)
    $4 = substr($4, 1, RLENGTH) OFS substr($4, RLENGTH + 1)
    print
}
