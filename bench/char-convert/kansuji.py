"""Kanji numerals of one field of a Shift-JIS CSV: `arabic N` turns the kanji numbers of
field N into Arabic digits, `kanji N` the Arabic numbers into the formal kanji form.
Reads the file named third, writes the fourth."""
import re
import sys

DIGITS = "〇一二三四五六七八九"
UNITS = {"十": 10, "百": 100, "千": 1000}
GROUPS = {"兆": 10**12, "億": 10**8, "万": 10**4}
KANJI_RUN = re.compile("[一二三四五六七八九〇十百千][一二三四五六七八九〇十百千万億兆、・．]*")
ARABIC_RUN = re.compile(r"[0-9.][0-9,.]*")


def group_value(g):
    if not g:
        return 0
    if len(g) == 1:
        return DIGITS.index(g) if g in DIGITS else UNITS.get(g, 0)
    if any(c in UNITS for c in g):
        total, pending = 0, None
        for c in g:
            if c in DIGITS:
                pending = DIGITS.index(c)
            elif c in UNITS:
                total += UNITS[c] * (1 if pending is None else pending)
                pending = None
        return total + (pending or 0)
    digits = ""
    for c in g:
        if c not in DIGITS:
            break
        digits += str(DIGITS.index(c))
    return int(digits or "0")


def to_arabic(m):
    run = m.group(0)
    trail = ""
    if len(run) > 1 and run[-1] in "、・．":
        run, trail = run[:-1], run[-1]
    if len(run) == 1:
        if run == "一":
            return run + trail
        return str(group_value(run)) + trail
    value, rest = 0, run
    for unit, scale in GROUPS.items():
        if unit in rest:
            head, rest = rest.split(unit, 1)
            value += group_value(head) * scale
    value += group_value(rest)
    return str(value) + trail


def formal(digits):
    n, out = len(digits), ""
    for i in range(n - 1, -1, -1):
        d, q = int(digits[n - 1 - i]), i % 4
        if d:
            if not (d == 1 and q):
                out += DIGITS[d]
            if q:
                out += "十百千"[q - 1]
        if q == 0 and i > 0 and digits[max(0, n - 1 - i - 3) : n - i].strip("0"):
            out += "万億兆"[i // 4 - 1]
    return out or ("〇" if n else "")


def to_kanji(m):
    run = m.group(0)
    trail = ""
    if len(run) > 1 and run[-1] in ",.":
        run, trail = run[:-1], run[-1]
    run = run.replace(",", "")
    if run == ".":
        return run + trail
    whole, _, frac = run.partition(".")
    out = formal(whole)
    if "." in run:
        out += "．" + "".join("．" if c == "." else DIGITS[int(c)] for c in frac)
    return out + trail


mode, field = sys.argv[1], int(sys.argv[2]) - 1
pattern, convert = (KANJI_RUN, to_arabic) if mode == "arabic" else (ARABIC_RUN, to_kanji)
with open(sys.argv[3], encoding="cp932", newline="") as src, open(
    sys.argv[4], "w", encoding="cp932", newline=""
) as dst:
    for line in src:
        fields = line.rstrip("\r\n").split(",")
        if field < len(fields):
            fields[field] = pattern.sub(convert, fields[field])
        dst.write(",".join(fields) + "\r\n")
