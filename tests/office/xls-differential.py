#!/usr/bin/env python3
"""The program's reading of .xls books compared with an independent reader's, cell by cell.

Random books are written by xlwt (numbers of every size, texts of every length and
script, empty strings, truth values, errors, formatted blanks, font runs, several sheets,
the formats General, 0, 0.00, #,##0, 0%, yyyy/m/d and h:mm, books of the 1904 date
system), read by xlrd as the reference for their values and formats, and read by the
program (dravelton_xls_read: the range job's TAB-separated CP932 files, and its own reading's
UTF-8 CSV). Every cell the program wrote is compared with the reference's rendering of it
(xls_reference.py).

    xls-differential.py --driver PATH [--seeds A-B | --seed N ...] [--jobs N] [--keep DIR]

Without seeds, the fixed list of CI (1-320). Exit 0 when every difference found is one the
known list below names (and each it names still occurs), 1 otherwise, 77 when xlwt or
xlrd is missing.
"""
import argparse
import multiprocessing
import os
import random
import shutil
import sys
import tempfile
import time

try:
    import xlrd  # noqa: F401
    import xlwt
except ImportError as e:
    print("skipped: %s (Debian: python3-xlwt, python3-xlrd)" % e)
    sys.exit(77)

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xls_reference as ref  # noqa: E402

CI_SEEDS = range(1, 321)

# Differences the program still makes, by (book, layer, sheet, cell): why. Each must still
# occur, so that a mended one is taken off the list.
KNOWN = {}

FORMATS = ["General", "0", "0.00", "#,##0", "0%", "yyyy/m/d", "h:mm"]
DATE_FORMATS = {"yyyy/m/d", "h:mm"}
# By code: xlwt's table of error texts gives #VALUE! the code of #NUM! and lacks #N/A.
ERRORS = sorted(ref.ERROR_TEXTS)

# Characters of each script the texts are made of.
ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
JAPANESE = ("あいうえおかきくけこさしすせそがぎぐゃゅょっー、。アイウエオヴァィゥ漢字表計算日本語東京都"
            "大阪府名古屋市山田太郎鈴木花子様殿高橋渡辺齋藤")
CP932_ONLY = "①②⑳ⅠⅡⅻ㈱㈲№℡∵≒≡∫∮√⊥∠∟⊿髙﨑纊褜鍈銈蓜俉炻昱棈鋹曻彅丨仡仼伀伃伹佖侒侊侚侔" \
             "～∥－￢"
NOT_CP932 = "éüßñçÀ€☃☀♨丂丄丅丌丒咖囧〜‐–—−¦¢£¬"
HALF_KANA = "ｱｲｳｴｵｶﾞﾊﾟｧｨｯｰ｡｢｣､･"
ASTRAL = ["😀", "🍣", "𠮷", "𩸽", "👍🏽", "👨\u200d👩\u200d👧", "🇯🇵", "\U0001D400"]
BREAKS = ["\t", "\n", "\r\n", " "]
MAX_UNITS = 32767


def random_text(rng):
    """A text of a length and mix of scripts the rng chooses."""
    pick = rng.random()
    if pick < 0.45:
        length = rng.randint(1, 12)
    elif pick < 0.75:
        length = rng.randint(13, 254)
    elif pick < 0.85:
        length = rng.choice([255, 256, 257, 4111, 4112, 8223, 8224, 8225])
    elif pick < 0.97:
        length = rng.randint(258, 6000)
    else:
        length = rng.randint(9000, 20000)
    pools = rng.sample([ASCII, JAPANESE, CP932_ONLY, NOT_CP932, HALF_KANA, ASTRAL, BREAKS],
                       rng.randint(1, 3))
    if length > 200 and rng.random() < 0.5:
        pools = [rng.choice([ASCII, JAPANESE])]  # long texts of one kind: compressed or wide
    out, units = [], 0
    while len(out) < length:
        pool = rng.choice(pools)
        char = rng.choice(pool) if isinstance(pool, list) else pool[rng.randrange(len(pool))]
        # A cell's text holds at most 32,767 UTF-16 units: an astral character takes two.
        units += len(char.encode("utf-16-le")) // 2
        if units > MAX_UNITS:
            break
        out.append(char)
    return "".join(out)


def random_number(rng):
    pick = rng.random()
    if pick < 0.2:
        return rng.randint(-1000, 1000)
    if pick < 0.3:
        return rng.randint(-2 ** 53, 2 ** 53)
    if pick < 0.5:
        return round(rng.uniform(-1e6, 1e6), rng.randint(0, 6))
    if pick < 0.6:
        return rng.choice([0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                           -1.7976931348623157e308, 1e15, 1e16, 9999999999999998.0, 999999999999999.9,
                           0.1 + 0.2, 123456789012345678.0, 1e-9, 9.99999999999999e-10, 1e-10, 0.5, 2.5,
                           -0.5, 1.005, 0.125, 0.0005, 12345.6789, 2.60113878126887e-06,
                           8.73552951282624e-05, 7.76757378456555e-09, 100000.0, 1e100])
    # any size: a random mantissa and exponent
    value = rng.uniform(1, 10) * 10.0 ** rng.randint(-300, 300)
    return -value if rng.random() < 0.3 else value


def date_value(rng, code, date1904):
    limit = 2957004 if date1904 else 2958466
    pick = rng.random()
    if code == "h:mm" and date1904 and pick < 0.15:
        return -rng.uniform(0, 5)  # a negative time of the 1904 system, shown with its sign
    if pick < 0.3:
        return float(rng.randint(0, 200))  # the first days, 29 February 1900 among them
    if pick < 0.6:
        return rng.randint(30000, 50000) + rng.choice([0, 0.25, 0.5, rng.random()])
    if pick < 0.7:
        return rng.choice([0.0, 59.0, 60.0, 61.0, limit - 1.0, limit - 1e-9, 0.999999, 0.0006944])
    return rng.uniform(0, limit - 1)


def sheet_names(rng, count):
    names = []
    choices = ["S%d", "表%d", "データ%d", "シート%d", "Sheet %d"]
    for n in range(count):
        names.append(rng.choice(choices) % (n + 1))
    return names


def make_book(seed, path):
    """Writes the random book of `seed`; what was written, for checking the reference:
    [(sheet name, {(row, col): value})]."""
    rng = random.Random(seed)
    wb = xlwt.Workbook(encoding="utf-8")
    date1904 = rng.random() < 0.15
    wb.dates_1904 = date1904
    styles = {code: xlwt.easyxf(num_format_str=code) for code in FORMATS}
    fonts = [xlwt.Font() for _ in range(3)]
    fonts[1].bold = True
    fonts[2].italic = True
    written = []
    texts = []
    for name in sheet_names(rng, rng.choice([1, 1, 2, 3, 4])):
        ws = wb.add_sheet(name)
        cells = {}
        shape = rng.random()
        if shape < 0.05:
            count, rows, cols = 0, 1, 1  # an empty sheet
        elif shape < 0.08:
            count, rows, cols = 1, 1, 1  # a sheet of one cell
        else:
            rows, cols = rng.randint(1, 40), rng.randint(1, 12)
            count = int(rows * cols * rng.uniform(0.2, 0.9)) + 1
        places = set()
        while len(places) < min(count, rows * cols):
            places.add((rng.randrange(rows), rng.randrange(cols)))
        if count and rng.random() < 0.05:
            places.add((rng.randint(100, 3000), rng.randint(0, 255)))  # one cell far away
        for r, c in sorted(places):
            code = rng.choice(FORMATS)
            style = styles[code]
            kind = rng.random()
            if kind < 0.42:
                value = date_value(rng, code, date1904) if code in DATE_FORMATS else random_number(rng)
                ws.write(r, c, value, style)
                cells[(r, c)] = float(value)
            elif kind < 0.75:
                value = rng.choice(texts) if texts and rng.random() < 0.3 else random_text(rng)
                texts.append(value)
                ws.write(r, c, value, style)
                cells[(r, c)] = value if value else None
            elif kind < 0.8:
                parts = [random_text(rng)[:50] or "x" for _ in range(rng.randint(2, 4))]
                ws.write_rich_text(r, c, [parts[0]] + [(p, rng.choice(fonts)) for p in parts[1:]], style)
                cells[(r, c)] = "".join(parts)
            elif kind < 0.86:
                value = rng.random() < 0.5
                ws.write(r, c, value, style)
                cells[(r, c)] = value
            elif kind < 0.92:
                value = rng.choice(ERRORS)
                ws.row(r).set_cell_error(c, value, style)
                cells[(r, c)] = ref.ERROR_TEXTS[value]
            else:
                ws.write(r, c, None, style)  # a formatted blank
                cells[(r, c)] = None
        written.append((name, cells))
    wb.save(path)
    return written


def check_reference(written, sheets):
    """Where xlrd reads other than what was written: the reference itself is wrong."""
    faults = []
    for (name, cells), (read_name, read) in zip(written, sheets):
        if name != read_name:
            faults.append("sheet %s read as %s" % (name, read_name))
        for place, value in cells.items():
            got = read.get(place)
            if value is None:
                if got is not None:
                    faults.append("%s!%s: blank read as %r" % (name, ref.cell_name(*place), got))
                continue
            if isinstance(value, bool):
                want = ("b", int(value))
            elif isinstance(value, float):
                want = ("n", value)
            elif value in ref.ERROR_TEXTS.values():
                want = ("e", value)
            else:
                want = ("s", value)
            have = None if got is None else (got[0], ref.ERROR_TEXTS[got[1]] if got[0] == "e" else got[1])
            if have != want:
                faults.append("%s!%s: %r read as %r" % (name, ref.cell_name(*place), want, have))
    return faults


def run_chunk(task):
    """Writes, reads and compares the books of `seeds`: ({book: [Difference]}, [fault])."""
    driver, seeds, root = task
    folder = tempfile.mkdtemp(prefix="chunk", dir=root)
    books, written = [], {}
    for seed in seeds:
        path = os.path.join(folder, "seed%d.xls" % seed)
        written[seed] = make_book(seed, path)
        books.append(path)
    env = dict(os.environ, TMPDIR=folder)
    outcome = ref.run_program(driver, books, os.path.join(folder, "out"), env=env)
    found, faults = {}, []
    for n, seed in enumerate(seeds):
        sheets, date1904 = ref.xlrd_cells(books[n])
        faults += ["seed %d: the reference: %s" % (seed, f) for f in check_reference(written[seed], sheets)]
        diffs = ref.compare_book(sheets, date1904, os.path.join(folder, "out", str(n)), outcome.get(n, {}))
        if diffs:
            found["seed%d" % seed] = diffs
    return found, faults


def parse_seeds(args):
    if args.seed:
        return args.seed
    if args.seeds:
        first, _, last = args.seeds.partition("-")
        return list(range(int(first), int(last or first) + 1))
    return list(CI_SEEDS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--driver", required=True, help="the dravelton_xls_read program")
    parser.add_argument("--seed", type=int, action="append", help="a book's seed (repeatable)")
    parser.add_argument("--seeds", help="a range of seeds, A-B")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--keep", help="write the books and outputs here and keep them")
    args = parser.parse_args()
    seeds = parse_seeds(args)
    start = time.time()
    root = args.keep or tempfile.mkdtemp(prefix="xls-differential-")
    os.makedirs(root, exist_ok=True)
    size = max(1, min(20, len(seeds) // args.jobs))
    tasks = [(os.path.abspath(args.driver), seeds[i:i + size], root) for i in range(0, len(seeds), size)]
    found, faults = {}, []
    try:
        with multiprocessing.Pool(args.jobs) as pool:
            for chunk_found, chunk_faults in pool.imap_unordered(run_chunk, tasks):
                found.update(chunk_found)
                faults += chunk_faults
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    for fault in faults:
        print("REFERENCE:", fault)
    bad = ref.settle(found, KNOWN, "xlwt", {"seed%d" % s for s in seeds}) + len(faults)
    print("%d books (seeds %d-%d) compared in %.1f s: %d unexpected" %
          (len(seeds), min(seeds), max(seeds), time.time() - start, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
