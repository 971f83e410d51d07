# Fields 7 and 12 emptied at random, one in ten.
{
    if (rand() < 0.1) $7 = ""
    if (rand() < 0.1) $12 = ""
    print
}
