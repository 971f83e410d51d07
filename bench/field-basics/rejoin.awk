# Runs enclosed in double quotes rejoined (the generated data hold none).
{
    if (index($0, "\"") == 0) { print; next }
    s = ""
    q = 0
    for (i = 1; i <= NF; i++) {
        f = $i
        if (!q && substr(f, 1, 1) == "\"") { q = 1; f = substr(f, 2) }
        if (q && substr(f, length(f), 1) == "\"") { q = 0; f = substr(f, 1, length(f) - 1); s = s f OFS; continue }
        s = s f (q ? "" : OFS)
    }
    print substr(s, 1, length(s) - 1)
}
