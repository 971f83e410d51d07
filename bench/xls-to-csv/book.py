"""A binary workbook of one sheet written by xlwt: ROWS rows of COLUMNS columns, numbers
(whole, two places, and of every size up to 13 significant digits, which the suite
writes as the program does) in the even columns and texts (Japanese and ASCII, mostly
distinct) in the odd ones.

    book.py ROWS COLUMNS OUT.xls
"""
import random
import sys

import xlwt

rows, columns, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rnd = random.Random(1)
words = ["東京都", "大阪府", "apple", "みかん", "Data", "名古屋市", "x", "山田太郎"]
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
for r in range(rows):
    row = sheet.row(r)
    for c in range(columns):
        if c % 2 == 0:
            kind = rnd.randrange(3)
            if kind == 0:
                row.set_cell_number(c, rnd.randint(-100000, 100000))
            elif kind == 1:
                row.set_cell_number(c, round(rnd.random() * 1000, 2))
            else:
                row.set_cell_number(c, rnd.randint(0, 10 ** 13) / 10 ** rnd.randint(0, 16))
        else:
            row.set_cell_text(c, "%s%d" % (rnd.choice(words), rnd.randint(0, 99999)))
    if r % 1000 == 999:
        sheet.flush_row_data()
book.save(path)
