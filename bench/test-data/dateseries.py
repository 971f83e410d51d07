"""Date series with weekday: a new field right of field 2 holding the date of record n
(2000-01-01 plus n - 1 days, as YYYY/MM/DD, up to 9999-12-31) and one with its weekday
as 土曜日; records past the end get two empty fields. Reads the Shift-JIS CSV named
first, writes the second."""
import csv
import datetime
import sys

WEEKDAYS = "月火水木金土日"  # date.weekday(): Monday first


def main(src, dst):
    day = datetime.date(2000, 1, 1)
    last = datetime.date(9999, 12, 31)
    one = datetime.timedelta(days=1)
    with open(src, encoding="cp932", newline="") as fin, open(dst, "w", encoding="cp932", newline="") as fout:
        out = csv.writer(fout, lineterminator="\r\n")
        for row in csv.reader(fin):
            if day is None:
                value = ["", ""]
            else:
                value = ["%04d/%02d/%02d" % (day.year, day.month, day.day), WEEKDAYS[day.weekday()] + "曜日"]
                day = None if day == last else day + one
            if len(row) >= 2:
                row[2:2] = value
            out.writerow(row)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
