# Fields 4 and 9 cut or padded with blanks to 10 bytes at their end.
{
    $4 = sprintf("%-10.10s", $4)
    $9 = sprintf("%-10.10s", $9)
    print
}
