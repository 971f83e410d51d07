# Empty fields among 10 .. 12 dropped, the rest closed up, freed places left empty.
{
    k = 0
    for (i = 10; i <= 12; i++) if ($i != "") v[k++] = $i
    if (k == 3) { print; next }
    for (i = 0; i < 3; i++) $(10 + i) = i < k ? v[i] : ""
    print
}
