"""What the program must write of an .xls book, told by an independent reader (xlrd), and
the comparison of that with what the program wrote (dravelton_xls_read), cell by cell.

Shared by xls-differential.py (random books of xlwt) and xls-writers.py (books of real
writers). The rendering of the formats below is written from the spreadsheet's behaviour
in its Japanese locale; where the program states a rule of its own (README: General), the
rule is the program's, in one function each.
"""
import csv
import ctypes
import ctypes.util
import datetime
import io
import math
import os
import re
import subprocess
from decimal import ROUND_HALF_UP, Decimal, localcontext

import xlrd
import xlrd.book

# xlrd decodes each record of a continued shared string alone, so a character of two UTF-16
# units that a writer split between two records (xlwt does) stops it: the records' texts are
# decoded keeping their halves, joined, and the pairs made whole (_whole).
xlrd.book.unicode = lambda data, encoding: data.decode(encoding, "surrogatepass")


def _whole(text):
    """A text whose pairs of UTF-16 halves are made one character; ValueError where a half
    stands alone."""
    try:
        return text.encode("utf-16-le", "surrogatepass").decode("utf-16-le")
    except UnicodeDecodeError as e:
        raise ValueError("a text of UTF-16 halves that pair with nothing") from e

# ---------------------------------------------------------------------------------------
# Numbers


def _digits15(a):
    """a (> 0, finite) to the 15 significant digits the spreadsheet keeps, as a Decimal."""
    return Decimal("%.14e" % a)


def _plain(d):
    """A Decimal written without an exponent and without trailing zeros."""
    text = format(d.normalize(), "f")
    return text


def general(x):
    """General, the program's stated rule (docs/workbooks.md): 15 significant digits,
    trailing zeros dropped; a plain decimal from 10^-4 up to below 10^16, and from 10^-9 where
    the decimal needs at most 16 places after the point; otherwise the same digits with an
    exponent of at least two digits (2.60113878126887E-06, 1E+16)."""
    if x == 0:
        return "0"
    sign = "-" if x < 0 else ""
    d = _digits15(abs(x)).normalize()
    point = d.adjusted() + 1  # places before the decimal point
    places = len(d.as_tuple().digits) - point  # places after it
    if point <= 16 and (point >= -3 or (point >= -8 and places <= 16)):
        with localcontext() as ctx:
            ctx.prec = 400
            return sign + _plain(d)
    e = d.adjusted()
    with localcontext() as ctx:
        ctx.prec = 400
        m = _plain(d.scaleb(-e))
    return "%s%sE%s%02d" % (sign, m, "-" if e < 0 else "+", abs(e))


def _mantissa(d, places):
    """d as (m, e): m with one digit before the point and `places` after, rounded half away
    from zero, times 10^e."""
    e = d.adjusted()
    with localcontext() as ctx:
        ctx.prec = 400
        m = d.scaleb(-e).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
        if m >= 10:
            e += 1
            m = (m / 10).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
    return m, e


def fixed(x, places, thousands=False, percent=False):
    """A number under "0", "0.00", "#,##0", "0%" and their kin: the 15 digits rounded half
    away from zero, a minus sign for every negative value (-0.4 under "0" is -0)."""
    a = abs(x)
    with localcontext() as ctx:
        ctx.prec = 1000
        d = _digits15(a) if a else Decimal(0)
        if percent:
            d = d.scaleb(2)
        q = d.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
        text = format(q, "f")
    whole, _, frac = text.partition(".")
    if thousands:
        whole = "{:,}".format(int(whole))
    out = ("-" if x < 0 else "") + whole + ("." + frac if places else "")
    return out + ("%" if percent else "")


def scientific(x, places):
    """"0.00E+00": one digit before the point, `places` after, at least two exponent digits."""
    if x == 0:
        return "0." + "0" * places + "E+00" if places else "0E+00"
    m, e = _mantissa(_digits15(abs(x)), places)
    return "%s%sE%s%02d" % ("-" if x < 0 else "", format(m, "f"), "-" if e < 0 else "+", abs(e))


# ---------------------------------------------------------------------------------------
# Dates

# The eras of the Japanese calendar: the first day, the name, its first letter in kanji
# and in Latin, and the year before its first.
ERAS = [((2019, 5, 1), "令和", "令", "R", 2018), ((1989, 1, 8), "平成", "平", "H", 1988),
        ((1926, 12, 25), "昭和", "昭", "S", 1925), ((1912, 7, 30), "大正", "大", "T", 1911),
        ((1868, 9, 8), "明治", "明", "M", 1867)]

DAY0_1900 = datetime.date(1899, 12, 30)


class Unshowable(Exception):
    """A value its format cannot show (the spreadsheet fills the cell with #)."""


def _date_fields(v, date1904):
    """(y, m, d, hour, minute, second) of a serial, rounded to the second; the 1900 system
    counts a 29 February 1900 (day 60) and a day 0 (1900/1/0)."""
    limit = 2957004 if date1904 else 2958466  # up to 9999-12-31
    if not (0 <= v < limit):
        raise Unshowable(v)
    total = math.floor(v * 86400.0 + 0.5)
    days, in_day = divmod(total, 86400)
    if days >= limit:
        raise Unshowable(v)
    if date1904:
        day = datetime.date(1904, 1, 1) + datetime.timedelta(days=days)
        y, m, d = day.year, day.month, day.day
    elif days == 0:
        y, m, d = 1900, 1, 0
    elif days == 60:
        y, m, d = 1900, 2, 29
    else:
        day = DAY0_1900 + datetime.timedelta(days=days + (1 if days < 60 else 0))
        y, m, d = day.year, day.month, day.day
    return y, m, d, in_day // 3600, in_day // 60 % 60, in_day % 60


def _era(y, m, d):
    for start, name, first, letter, offset in ERAS:
        if (y, m, d) >= start:
            return name, first, letter, y - offset
    name, first, letter, offset = ERAS[-1][1:]
    return name, first, letter, y - offset


_DATE_TOKEN = re.compile(r'"[^"]*"|\\.|\[\$[^\]]*\]|yyyy|yy|mm|m|dd|d|hh|h|ss|s|ggg|gg|g|ee|e|.', re.S)


def date_text(code, v, date1904):
    """A serial under a date or time code of the tokens the books use (yyyy yy m mm d dd
    h hh mm ss e ee g gg ggg, quoted and escaped literals, a [$-…] locale tag). A time of
    the 1904 system without a day shows its sign (-12:00); a date before the first day
    cannot be shown."""
    tokens = _DATE_TOKEN.findall(code)
    fields = [k for k, t in enumerate(tokens) if t[0] in "ymdhseg"]
    # m and mm are minutes right after an hour or before a second, else the month.
    minutes = set()
    for n, k in enumerate(fields):
        if tokens[k] in ("m", "mm"):
            before = tokens[fields[n - 1]] if n > 0 else ""
            after = tokens[fields[n + 1]] if n + 1 < len(fields) else ""
            if before in ("h", "hh") or after in ("s", "ss"):
                minutes.add(k)
    has_day = any(tokens[k][0] in "ydeg" or (tokens[k][0] == "m" and k not in minutes) for k in fields)
    sign = ""
    if v < 0 and date1904 and not has_day:
        sign, v = "-", -v
    y, mo, d, hh, mi, ss = _date_fields(v, date1904)
    name, first, letter, era_year = _era(y, mo, d if d else 1)
    values = {"yyyy": "%04d" % y, "yy": "%02d" % (y % 100), "d": str(d), "dd": "%02d" % d,
              "h": str(hh), "hh": "%02d" % hh, "s": str(ss), "ss": "%02d" % ss, "ggg": name,
              "gg": first, "g": letter, "e": str(era_year), "ee": "%02d" % era_year}
    out = []
    for k, t in enumerate(tokens):
        if t.startswith('"'):
            out.append(t[1:-1])
        elif t.startswith("\\"):
            out.append(t[1:])
        elif t.startswith("[$"):
            pass
        elif t in ("m", "mm"):
            value = mi if k in minutes else mo
            out.append("%02d" % value if t == "mm" else str(value))
        else:
            out.append(values.get(t, t))
    return sign + "".join(out)


# ---------------------------------------------------------------------------------------
# Formats

# The built-in formats of the spreadsheet's Japanese locale that the books use, by id, where
# the book does not give the code itself.
BUILT_IN = {0: "General", 1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 9: "0%", 10: "0.00%",
            11: "0.00E+00", 14: "yyyy/m/d", 20: "h:mm", 21: "h:mm:ss", 22: "yyyy/m/d h:mm",
            31: 'yyyy"年"m"月"d"日"', 32: 'h"時"mm"分"', 49: "@"}

_FIXED = re.compile(r"^(#,##)?0(\.(0+))?(%?)$")
_SCIENTIFIC = re.compile(r"^0(\.(0+))?E\+00$")


def number_text(code, x, date1904):
    """A number under a format code of those the books use."""
    if code in ("General", "@"):
        return general(x)
    m = _FIXED.match(code)
    if m:
        return fixed(x, len(m.group(3) or ""), thousands=bool(m.group(1)), percent=bool(m.group(4)))
    m = _SCIENTIFIC.match(code)
    if m:
        return scientific(x, len(m.group(2) or ""))
    return date_text(code, x, date1904)


ERROR_TEXTS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?",
               0x24: "#NUM!", 0x2A: "#N/A"}


def cell_text(kind, value, code, date1904):
    """The text of a cell as the spreadsheet shows it: kind is "n" (a number), "s" (a text),
    "b" (a truth value), "e" (an error code or its text) or "" (no value); None for no value."""
    if kind == "":
        return None
    if kind == "s":
        return value
    if kind == "b":
        return "TRUE" if value else "FALSE"
    if kind == "e":
        return value if isinstance(value, str) else ERROR_TEXTS[value]
    return number_text(code, value, date1904)


# ---------------------------------------------------------------------------------------
# The reference reading: xlrd


def xlrd_cells(path, formatting=True):
    """Each worksheet of the book as xlrd reads it: (name, {(row, col): (kind, value, code)}),
    and whether the book counts dates from 1904. kind as cell_text takes it."""
    book = xlrd.open_workbook(path, formatting_info=formatting, on_demand=False)
    sheets = []
    for sheet in book.sheets():
        cells = {}
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                t = cell.ctype
                if t in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                kind = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "n",
                        xlrd.XL_CELL_BOOLEAN: "b", xlrd.XL_CELL_ERROR: "e"}[t]
                code = "General"
                if formatting:
                    xf = book.xf_list[cell.xf_index]
                    key = xf.format_key
                    fmt = book.format_map.get(key)
                    code = BUILT_IN[key] if key in BUILT_IN and key < 164 else fmt.format_str
                cells[(r, c)] = (kind, _whole(cell.value) if kind == "s" else cell.value, code)
        sheets.append((sheet.name, cells))
    return sheets, bool(book.datemode)


# ---------------------------------------------------------------------------------------
# CP932 as the program writes it: each character through the system's conversion (iconv),
# one without a CP932 form as "?".

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.POINTER(ctypes.c_char)),
                        ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.POINTER(ctypes.c_char)),
                        ctypes.POINTER(ctypes.c_size_t)]
_to_cp932 = None
_cp932_of = {}


def _iconv(cd, data):
    src = ctypes.create_string_buffer(data, len(data))
    dst = ctypes.create_string_buffer(4 * len(data) + 8)
    pin = ctypes.cast(src, ctypes.POINTER(ctypes.c_char))
    pout = ctypes.cast(dst, ctypes.POINTER(ctypes.c_char))
    nin, nout = ctypes.c_size_t(len(data)), ctypes.c_size_t(len(dst))
    _libc.iconv(cd, None, None, None, None)
    if _libc.iconv(cd, ctypes.byref(pin), ctypes.byref(nin), ctypes.byref(pout), ctypes.byref(nout)) \
            == ctypes.c_size_t(-1).value or nin.value:
        return None
    return dst.raw[:len(dst) - nout.value]


def cp932(text):
    """The bytes the program writes of a text."""
    global _to_cp932
    if _to_cp932 is None:
        _to_cp932 = _libc.iconv_open(b"CP932", b"UTF-8")
    if text.isascii():
        return text.encode("ascii")
    out = []
    for ch in text:
        b = _cp932_of.get(ch)
        if b is None:
            b = _iconv(_to_cp932, ch.encode("utf-8", "surrogatepass")) or b"?"
            _cp932_of[ch] = b
        out.append(b)
    return b"".join(out)


def shown(data):
    """Bytes of the program's CP932 output, readable in a report."""
    return data.decode("cp932", "backslashreplace") if isinstance(data, bytes) else data


# ---------------------------------------------------------------------------------------
# What the program must write


def column_name(c):
    name = ""
    c += 1
    while c:
        c, rest = divmod(c - 1, 26)
        name = chr(65 + rest) + name
    return name


def cell_name(r, c):
    return "%s%d" % (column_name(c), r + 1)


def expected_texts(cells, date1904):
    """{(row, col): text} of the cells that hold a value, or the Unshowable it raises."""
    out = {}
    for (r, c), (kind, value, code) in cells.items():
        out[(r, c)] = cell_text(kind, value, code, date1904)
    return out


def sheet_file_names(names):
    """The job's files of a book's sheets, in its order: each name without the characters no
    file name takes; where two would so meet, the first keeps the name and each later one
    takes the first of name(2), name(3), ... that no other sheet's is."""
    parts = ["".join(ch for ch in name if ch not in '\\/:*?"<>|' and ord(ch) >= 0x20 and ord(ch) != 0x7F)
             for name in names]
    taken, later = set(), []
    for part in parts:
        later.append(part in taken)
        taken.add(part)
    for i, part in enumerate(parts):
        n = 2
        while later[i] and "%s(%d)" % (part, n) in taken:
            n += 1
        if later[i]:
            parts[i] = "%s(%d)" % (part, n)
            taken.add(parts[i])
    return ["book(" + part + ").tsv" for part in parts]


def job_cell(text):
    """A cell of the TAB-separated output: CP932, its line breaks and TABs removed."""
    return cp932(text).replace(b"\r", b"").replace(b"\n", b"").replace(b"\t", b"")


# ---------------------------------------------------------------------------------------
# Running the program


def run_program(driver, books, out, own=True, env=None, timeout=600):
    """Reads `books` with the program into `out`; {index: {"job": (status, detail),
    "own": (status, detail)}}."""
    args = [driver] + (["--own"] if own else []) + [out] + list(books)
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=timeout)
    if run.returncode != 0:
        raise RuntimeError("dravelton_xls_read failed (%d): %s" % (run.returncode, run.stderr.decode(errors="replace")))
    result = {}
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split("\t")
        result.setdefault(int(parts[0]), {})[parts[1]] = (parts[2], parts[3:])
    return result


def read_job_file(path):
    """The lines of a TAB-separated output as lists of fields (bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if not data:
        return []
    if not data.endswith(b"\r\n"):
        return None
    return [line.split(b"\t") for line in data[:-2].split(b"\r\n")]


def read_own_file(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.reader(f))


# ---------------------------------------------------------------------------------------
# The comparison


class Difference:
    def __init__(self, layer, sheet, cell, expected, got):
        self.layer, self.sheet, self.cell, self.expected, self.got = layer, sheet, cell, expected, got

    def key(self):
        return (self.layer, self.sheet, self.cell)

    def __str__(self):
        def short(v):
            v = shown(v)
            return repr(v if len(v) <= 300 else v[:60] + "…(%d chars)" % len(v))
        return "%s %s!%s: expected %s, got %s" % (self.layer, self.sheet, self.cell, short(self.expected),
                                                  short(self.got))


def compare_book(sheets, date1904, out_dir, outcome):
    """The differences between what xlrd reads of a book (xlrd_cells) and what the program
    wrote of it into out_dir (run_program's outcome of that book)."""
    diffs = []
    expected = []
    for name, cells in sheets:
        try:
            expected.append((name, expected_texts(cells, date1904)))
        except Unshowable as e:
            expected.append((name, e))
    refused = [name for name, texts in expected if isinstance(texts, Unshowable)]
    # A book holding a value its format cannot show is refused by the program.
    job_status, job_detail = outcome.get("job", ("missing", []))
    if refused:
        if job_status != "refused":
            diffs.append(Difference("job", refused[0], "book", "refused (a value its format cannot show)",
                                    job_status))
        return diffs
    if job_status != "read":
        return [Difference("job", "*", "book", "read", "refused: " + " ".join(job_detail))]
    diffs += _compare_job(expected, out_dir)
    own_status, own_detail = outcome.get("own", ("missing", []))
    if own_status == "read":
        diffs += _compare_own(expected, out_dir, own_detail)
    elif own_status != "computed":
        diffs.append(Difference("own", "*", "book", "read", own_status + ": " + " ".join(own_detail)))
    return diffs


def _shape(texts):
    """Rows and columns up to the last that holds a value."""
    if not texts:
        return 0, 0
    return max(r for r, _ in texts) + 1, max(c for _, c in texts) + 1


def _compare_job(expected, out_dir):
    diffs = []
    made = set(n for n in os.listdir(out_dir) if n.endswith(".tsv"))
    for (name, texts), file_name in zip(expected, sheet_file_names([name for name, _ in expected])):
        rows, cols = _shape(texts)
        if not texts:
            # A sheet without a value is passed over.
            if file_name in made:
                diffs.append(Difference("job", name, "sheet", "no file (no value)", "a file"))
            made.discard(file_name)
            continue
        if file_name not in made:
            where = cell_name(*min(texts)) if len(texts) == 1 else "sheet"
            diffs.append(Difference("job", name, where, "a file of %d rows" % rows, "no file"))
            continue
        made.discard(file_name)
        lines = read_job_file(os.path.join(out_dir, file_name))
        if lines is None:
            diffs.append(Difference("job", name, "file", "lines ending CR LF", "a last line without"))
            continue
        if len(lines) != rows:
            diffs.append(Difference("job", name, "rows", str(rows), str(len(lines))))
        for r in range(min(rows, len(lines))):
            if len(lines[r]) != cols:
                diffs.append(Difference("job", name, "row %d" % (r + 1), "%d fields" % cols,
                                        "%d fields" % len(lines[r])))
            for c in range(cols):
                want = job_cell(texts.get((r, c)) or "")
                got = lines[r][c] if c < len(lines[r]) else b"<missing>"
                if want != got:
                    diffs.append(Difference("job", name, cell_name(r, c), want, got))
    for extra in sorted(made):
        diffs.append(Difference("job", extra, "sheet", "no such file", "a file"))
    return diffs


def _compare_own(expected, out_dir, files):
    diffs = []
    if len(files) != len(expected):
        return [Difference("own", "*", "sheets", str(len(expected)), str(len(files)))]
    for (name, texts), file_name in zip(expected, files):
        rows, cols = _shape(texts)
        lines = read_own_file(os.path.join(out_dir, "own", file_name))
        if len(lines) != rows:
            diffs.append(Difference("own", name, "rows", str(rows), str(len(lines))))
        for r in range(min(rows, len(lines))):
            # A row ends at its last field: the fields after it are empty.
            for c in range(max(cols, len(lines[r]))):
                want = texts.get((r, c)) or ""
                got = lines[r][c] if c < len(lines[r]) else ""
                if want != got:
                    diffs.append(Difference("own", name, cell_name(r, c), want, got))
    return diffs


# ---------------------------------------------------------------------------------------
# Known discrepancies


def settle(found, known, label, books):
    """Splits the differences of `found` ({book: [Difference]}) of the books run (`books`)
    into those `known` lists ({(book, layer, sheet, cell): reason}) and the others; a known
    one of a book run that did not occur is reported too, so that the list is kept to what
    is still wrong. Returns the count of unexpected outcomes after printing them."""
    bad = 0
    seen = set()
    for book, diffs in sorted(found.items()):
        for d in diffs:
            k = (book,) + d.key()
            if k in known:
                seen.add(k)
                print("%s: known (%s): %s: %s" % (label, known[k], book, d))
            else:
                bad += 1
                print("%s: DIFFERENCE: %s: %s\n    key %r" % (label, book, d, k))
    for k in sorted(set(known) - seen, key=str):
        if k[0] in books:
            bad += 1
            print("%s: MENDED, take it off the known list: %s (%s)" % (label, k, known[k]))
    return bad
