"""Elapsed days from the date of field 8 (YYYY/MM/DD) to that of field 11 (YYYY-MM-DD),
in a new field after field 11; empty when either field holds no date. Reads the
Shift-JIS CSV named first, writes the second."""
import csv
import datetime
import sys


def date_of(text):
    try:
        return datetime.date.fromisoformat(text.replace("/", "-"))
    except ValueError:
        return None


def main(src, dst):
    with open(src, encoding="cp932", newline="") as fin, open(dst, "w", encoding="cp932", newline="") as fout:
        out = csv.writer(fout, lineterminator="\r\n")
        for row in csv.reader(fin):
            if len(row) >= 11:
                start, end = date_of(row[7]), date_of(row[10])
                row.insert(11, str((end - start).days) if start and end else "")
            out.writerow(row)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
