# Field 8 split at every "/".
{
    gsub("/", OFS, $8)
    print
}
