"""The first sheet of a binary workbook to CSV through xlrd: each cell's value as xlrd
reads it (numbers as Python writes a float, whole ones without the point).

    xlrd-csv.py BOOK.xls OUT.csv
"""
import csv
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
with open(sys.argv[2], "w", newline="", encoding="utf-8") as out:
    w = csv.writer(out)
    for r in range(sheet.nrows):
        line = []
        for v in sheet.row_values(r):
            if isinstance(v, float) and v.is_integer():
                v = int(v)
            line.append(v)
        w.writerow(line)
