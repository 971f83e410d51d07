#!/usr/bin/env python3
"""The program's reading of .xls books that real writers made, checked cell by cell.

The same cells (numbers under the formats General, 0, 0.00, #,##0, 0%, 0.00E+00, dates,
times and the Japanese eras; texts of every script and of thousands of characters, which
the writers continue over several records; truth values, errors, formatted blanks,
formulas of each kind of result; several sheets, an empty one among them) are written
at test time by one writer, in four books (cells, eras, formulas, a long formula result),
and read by the program (dravelton_xls_read). Each cell is checked against xlrd's reading
of the book, or where xlrd cannot read it against the values written (where xlrd finds the
book malformed, a refusal for a reason stands too); a formula's cell against the value it
computes (the program has the office suite compute a book whose results another writer
stored).

    xls-writers.py --writer NAME --driver PATH [--keep DIR]

Writers: xlwt, writeexcel (Perl Spreadsheet::WriteExcel), poi (Apache POI HSSF),
gnumeric-biff8, gnumeric-biff7, gnumeric-dsf (ssconvert's Excel 97, Excel 95 and dual-stream
forms of the xlwt books, recalculated), suite-excel97 (the office suite's "MS Excel 97" of
the xlwt books). Exit 0 when every difference found is one the known list below names
(and each it names still occurs), 1 otherwise, 77 when the writer is not installed.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, HERE)

try:
    import xls_reference as ref
except ImportError as e:
    print("skipped: %s (Debian: python3-xlrd)" % e)
    sys.exit(SKIP)

ERA = '[$-411]ggge"年"m"月"d"日"'


def cells_book():
    """The cells of every kind but formulas and eras: [(sheet, [(row, col, kind, code, value)])]."""
    numbers = [(1234.5, "General"), (-0.4, "0"), (1234567.891, "#,##0"), (0.125, "0%"),
               (3.14159, "0.00"), (1e20, "General"), (2.60113878126887e-06, "General"),
               (123456789012345.0, "General"), (-98765.4321, "#,##0.00"), (12345.678, "0.00E+00"),
               (45000.75, "yyyy/m/d"), (0.75, "h:mm"), (45000.5, "yyyy/m/d h:mm"), (0.0, "General"),
               (42.0, "@"), (-1e-300, "General"), (0.1 + 0.2, "General"), (2.5, "0"), (61.0, "yyyy/m/d")]
    texts = ["abc", "日本語のテキスト", "①㈱髙﨑～∥", "😀絵文字𠮷", "café€〜", 'a,b"c', "改行\nあり",
             "タブ\tあり", "ｱｲｳｴｵﾞ", "x" * 300, "長い日本語の文" * 1300, ("ab日本" * 5000)[:20000],
             "y" * 255, "z" * 256]
    bools = [("b", 1), ("b", 0)] + [("e", code) for code in sorted(ref.ERROR_TEXTS)]
    data = [(r, 0, "n", code, v) for r, (v, code) in enumerate(numbers)]
    data += [(r, 1, "s", "General", t) for r, t in enumerate(texts)]
    data += [(r, 2, kind, "General", v) for r, (kind, v) in enumerate(bools)]
    data += [(r, 3, "k", "0.00", None) for r in (0, 5)]
    data += [(0, 4, "s", "0.00", "数値の書式の文字")]
    other = [(0, 0, "s", "General", "二枚目"), (1, 1, "n", "General", 7.0), (200, 30, "s", "General", "遠く")]
    return [("データ", data), ("Sheet2", other), ("空", [])]


def eras_book():
    """Dates under the Japanese era and the locale's date formats."""
    dates = [(45306.0, ERA), (32874.0, ERA), (43586.0, ERA), (10000.0, "[$-411]ge.m.d"),
             (45306.0, 'yyyy"年"m"月"d"日"'), (45306.25, 'h"時"mm"分"'), (21551.0, "[$-411]gge.m.d")]
    return [("和暦", [(r, 0, "n", code, v) for r, (v, code) in enumerate(dates)])]


# Formulas and what they compute: (formula, kind, value, code).
FORMULAS = [("1+2", "n", 3.0, "General"), ('"ab"&"c"', "s", "abc", "General"), ("1>0", "b", 1, "General"),
            ("1/0", "e", 0x07, "General"), ('B1&"様"', "s", "abc様", "General"), ("A1*2", "n", 2469.0, "0.00"),
            ("AND(1,1)", "b", 1, "General"), ("NOT(0)", "b", 1, "General"), ("NA()", "e", 0x2A, "General"),
            ("DATE(2024,1,15)", "n", 45306.0, "yyyy/m/d"), ('REPT("長",300)', "s", "長" * 300, "General"),
            ("OR(0,0)", "b", 0, "General"),
            ("2<1", "b", 0, "General"), ("LEN(B1)", "n", 3.0, "General")]


# A text result longer than a record holds, continued: a book of its own, so that a
# writer's malformed continuation, refused, leaves the other formulas checked.
LONG_RESULT = [('REPT("x",9000)', "s", "x" * 9000, "General")]


def formulas_book(formulas=FORMULAS):
    data = [(0, 0, "n", "General", 1234.5), (0, 1, "s", "General", "abc")]
    data += [(r + 1, 2, "f", code, formula) for r, (formula, _, _, code) in enumerate(formulas)]
    return [("計算", data)]


BOOKS = {"cells": cells_book, "eras": eras_book, "formulas": formulas_book,
         "longresult": lambda: formulas_book(LONG_RESULT)}
FORMULAS_OF = {"formulas": FORMULAS, "longresult": LONG_RESULT}


# Differences the program still makes, by (book, layer, sheet, cell): why. Each must still
# occur, so that a mended one is taken off the list.
UTF16_BIFF5 = ("a BIFF 5 book in code page 1200 is refused by name: Gnumeric writes its texts there as 8-bit "
               "bytes where they are ASCII and as UTF-16 elsewhere, under one count, so no text is proven")
KNOWN = {("gnumeric-biff7-%s" % book, "job", "*", "book"): UTF16_BIFF5
         for book in ("cells", "eras", "formulas", "longresult")}


def known_values(book):
    """What each sheet of a book holds as written: [(name, {(row, col): (kind, value, code)})];
    a formula's cell as what it computes."""
    sheets = []
    for name, data in BOOKS[book]():
        cells = {}
        for r, c, kind, code, value in data:
            if kind == "f":
                formula = FORMULAS_OF[book][r - 1]
                cells[(r, c)] = (formula[1], formula[2], formula[3])
            elif kind != "k":
                cells[(r, c)] = (kind, value, code)
        sheets.append((name, cells))
    return sheets


def write_cell_list(book, path):
    def hx(text):
        return str(text).encode("utf-8").hex()
    with open(path, "w", encoding="ascii") as f:
        for name, data in BOOKS[book]():
            f.write("sheet %s\n" % hx(name))
            for r, c, kind, code, value in data:
                text = repr(value) if kind == "n" else "" if value is None else value
                f.write("cell %d %d %s %s %s\n" % (r, c, kind, hx(code), hx(text)))


# ---------------------------------------------------------------------------------------
# The writers: each makes the three books in `folder` and returns {book: path}, or raises
# Missing when it is not installed.

class Missing(Exception):
    pass


def run(args, **kw):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600, **kw)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], done.stdout.decode(errors="replace")))


def write_xlwt(folder):
    try:
        import xlwt
    except ImportError:
        raise Missing("python3-xlwt is not installed")
    made = {}
    for book in BOOKS:
        wb = xlwt.Workbook(encoding="utf-8")
        styles = {}
        for name, data in BOOKS[book]():
            ws = wb.add_sheet(name)
            for r, c, kind, code, value in data:
                style = styles.setdefault(code, xlwt.easyxf(num_format_str=code))
                if kind == "e":
                    ws.row(r).set_cell_error(c, value, style)
                elif kind == "b":
                    ws.write(r, c, bool(value), style)
                elif kind == "f":
                    ws.write(r, c, xlwt.Formula(value), style)
                else:
                    ws.write(r, c, value, style)
        made[book] = os.path.join(folder, "xlwt-%s.xls" % book)
        wb.save(made[book])
    return made


def write_writeexcel(folder):
    probe = subprocess.run(["perl", "-MSpreadsheet::WriteExcel", "-e", "1"], stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        raise Missing("Perl's Spreadsheet::WriteExcel is not installed (libspreadsheet-writeexcel-perl)")
    made = {}
    for book in BOOKS:
        cells = os.path.join(folder, book + ".cells")
        write_cell_list(book, cells)
        made[book] = os.path.join(folder, "writeexcel-%s.xls" % book)
        run(["perl", os.path.join(HERE, "xls-writer.pl"), cells, made[book]])
    return made


POI_JARS = ["poi", "commons-collections4", "commons-math3", "commons-codec"]


def write_poi(folder):
    jars = [os.path.join("/usr/share/java", j + ".jar") for j in POI_JARS]
    if not all(os.path.exists(j) for j in jars) or not shutil.which("javac"):
        raise Missing("Apache POI (libapache-poi-java) or javac is not installed")
    classes = os.path.join(folder, "classes")
    os.makedirs(classes)
    path = ":".join(jars)
    run(["javac", "-nowarn", "-encoding", "UTF-8", "-cp", path, "-d", classes,
         os.path.join(HERE, "XlsWriterPoi.java")])
    made = {}
    for book in BOOKS:
        cells = os.path.join(folder, book + ".cells")
        write_cell_list(book, cells)
        made[book] = os.path.join(folder, "poi-%s.xls" % book)
        run(["java", "-Xshare:auto", "-cp", path + ":" + classes, "XlsWriterPoi", cells, made[book]])
    return made


def gnumeric(form):
    def write(folder):
        if not shutil.which("ssconvert"):
            raise Missing("gnumeric's ssconvert is not installed (gnumeric)")
        made = {}
        for book, source in write_xlwt(folder).items():
            made[book] = os.path.join(folder, "gnumeric-%s-%s.xls" % (form, book))
            run(["ssconvert", "--recalc", "-T", "Gnumeric_Excel:" + form, source, made[book]])
        return made
    return write


def write_suite(folder):
    if not shutil.which("soffice"):
        raise Missing("the office suite (soffice) is not installed")
    sources = write_xlwt(folder)
    out = os.path.join(folder, "suite")
    profile = os.environ.get("DRAVELTON_OFFICE_PROFILE") or os.path.join(folder, "profile")
    run(["soffice", "--headless", "--norestore", "--nolockcheck", "-env:UserInstallation=file://" + profile,
         "--convert-to", "xls:MS Excel 97", "--outdir", out] + list(sources.values()))
    return {book: os.path.join(out, os.path.basename(source)) for book, source in sources.items()}


WRITERS = {"xlwt": write_xlwt, "writeexcel": write_writeexcel, "poi": write_poi,
           "gnumeric-biff8": gnumeric("excel_biff8"), "gnumeric-biff7": gnumeric("excel_biff7"),
           "gnumeric-dsf": gnumeric("excel_dsf"), "suite-excel97": write_suite}


# ---------------------------------------------------------------------------------------


# Books xlrd does not read though they are sound: Gnumeric's Excel 95 writes its texts in
# code page 1200 (UTF-16), which xlrd decodes record by record and fails on.
XLRD_CANNOT = {"gnumeric-biff7"}


def reference(writer, book, path):
    """What each sheet of the book must show, with whether a refusal may stand instead:
    xlrd's reading, each formula's cell as what it computes; where xlrd refuses the book as
    malformed, the values written, or a refusal for a reason."""
    known = known_values(book)
    if writer in XLRD_CANNOT:
        return known, False, False
    try:
        sheets, date1904 = ref.xlrd_cells(path)
    except Exception as e:
        print("%s %s: xlrd refuses the book (%s: %s): the values written, or a refusal" %
              (writer, book, type(e).__name__, e))
        return known, False, True
    formulas = {(r, c) for r, c, kind, _, _ in sum((d for _, d in BOOKS[book]()), []) if kind == "f"}
    out = []
    for (name, cells), (_, written) in zip(sheets, known):
        for place in formulas & set(written):
            cells[place] = written[place][:2] + (cells.get(place, written[place])[2],)
        if writer == "writeexcel":
            # It writes no truth value or error of its own.
            written = {p: v for p, v in written.items() if v[0] not in "be" or p in formulas}
        for place in sorted(set(cells) | set(written)):
            if cells.get(place, (None,))[:2] != written.get(place, (None,))[:2]:
                print("%s %s: note: xlrd reads %s!%s as %r, written %r" %
                      (writer, book, name, ref.cell_name(*place), cells.get(place), written.get(place)))
        out.append((name, cells))
    return out, date1904, False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--writer", required=True, choices=sorted(WRITERS))
    parser.add_argument("--driver", required=True, help="the dravelton_xls_read program")
    parser.add_argument("--keep", help="write the books and outputs here and keep them")
    args = parser.parse_args()
    root = args.keep or tempfile.mkdtemp(prefix="xls-writers-")
    os.makedirs(root, exist_ok=True)
    try:
        try:
            books = WRITERS[args.writer](root)
        except Missing as e:
            print("skipped: %s" % e)
            return SKIP
        names = sorted(books)
        env = dict(os.environ, TMPDIR=root)
        outcome = ref.run_program(os.path.abspath(args.driver), [books[n] for n in names],
                                  os.path.join(root, "out"), env=env)
        found = {}
        for n, book in enumerate(names):
            sheets, date1904, may_refuse = reference(args.writer, book, books[book])
            result = outcome.get(n, {})
            if may_refuse and result.get("job", ("",))[0] == "refused":
                print("%s %s: refused as xlrd refuses it: %s" % (args.writer, book, " ".join(result["job"][1])))
                continue
            diffs = ref.compare_book(sheets, date1904, os.path.join(root, "out", str(n)), result)
            if diffs:
                found["%s-%s" % (args.writer, book)] = diffs
            else:
                print("%s %s: every cell as expected (%s)" % (args.writer, book, outcome.get(n)))
        bad = ref.settle(found, KNOWN, args.writer, {"%s-%s" % (args.writer, b) for b in names})
        print("%s: %d books, %d unexpected" % (args.writer, len(names), bad))
        return 1 if bad else 0
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
