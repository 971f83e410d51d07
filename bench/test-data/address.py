"""Address processing on one field of every record of a Shift-JIS CSV, with the address
dictionary held in dicts: municipality names by the first prefecture that has them and,
per prefecture, by their first entry. JOB 0 puts the postal code in front (a field of
its own), 1 the prefecture code, 2 the prefecture name of the municipality, 3 splits
into prefecture, municipality, oaza and the rest. Texts are handled as bytes (latin-1).
Usage: address.py JOB FIELD DICTIONARY IN OUT"""
import csv
import sys


def b(text):
    return text.encode("cp932").decode("latin-1")


PREFECTURES = [b(n) for n in (
    "北海道 青森県 岩手県 宮城県 秋田県 山形県 福島県 茨城県 栃木県 群馬県 埼玉県 千葉県 東京都 神奈川県 "
    "新潟県 富山県 石川県 福井県 山梨県 長野県 岐阜県 静岡県 愛知県 三重県 滋賀県 京都府 大阪府 兵庫県 "
    "奈良県 和歌山県 鳥取県 島根県 岡山県 広島県 山口県 徳島県 香川県 愛媛県 高知県 福岡県 佐賀県 長崎県 "
    "熊本県 大分県 宮崎県 鹿児島県 沖縄県").split()]
OAZA, AZA = b("大字"), b("字")


def chars(text):
    encoded = b(text)
    return {encoded[i:i + 2] for i in range(0, len(encoded), 2)}


# Two municipalities of one name, told apart by what follows: (name, if nothing follows,
# if a listed town or first character follows, otherwise, towns, first characters).
TWINS = [
    (b("府中市"), 12, 33, 12, [b("本山"), b("小国")], chars("阿荒鵜河木久栗河桜三篠上僧高父出斗中土広行目元諸用")),
    (b("伊達市"), 0, 0, 6, [b(t) for t in "上館 上長 北有 北黄 北稀 志門 中稀 長和 南有 南黄 南稀".split()],
     chars("旭網乾有梅大鹿喜清末竹館錦西萩東舟幌松向元山弄若")),
]


class Dictionary:
    def __init__(self, path):
        with open(path, "rb") as f:
            lines = f.read()[1397:].decode("latin-1").split("\r\n")
        if lines[0] != "[CITY]":
            sys.exit("not an address dictionary: " + path)
        city, i = {}, 1
        while i < len(lines) and lines[i] != "[POST]":
            city.setdefault(lines[i][:5], lines[i][5:])
            i += 1
        self.entries = [[] for _ in PREFECTURES]
        for line in lines[i + 1:]:
            n = line[7:9]
            if n.isdigit() and 1 <= int(n) <= 47:
                self.entries[int(n) - 1].append((line[:7], city.get(line[7:12], line[7:12]), line[12:]))
        self.first_prefecture = {}
        self.first_entry = []
        for p, entries in enumerate(self.entries):
            entries.reverse()
            first = {}
            for k, (_, name, _) in enumerate(entries):
                self.first_prefecture.setdefault(name, p)
                first.setdefault(name, k)
            self.first_entry.append(first)
        self.lengths = sorted({len(name) for name in self.first_prefecture})

    def names_beginning(self, text):
        return [text[:n] for n in self.lengths if n <= len(text) and text[:n] in self.first_prefecture]

    def prefecture_of_municipality(self, text):
        for name, if_empty, if_listed, otherwise, towns, firsts in TWINS:
            if text.startswith(name):
                t = text[len(name):]
                if t.startswith(OAZA):
                    t = t[len(OAZA):]
                if not t:
                    return if_empty
                if any(t.startswith(town) for town in towns) or t[:2] in firsts:
                    return if_listed
                return otherwise
        found = [self.first_prefecture[n] for n in self.names_beginning(text)]
        return min(found) if found else -1

    def prefecture(self, address):
        for p, name in enumerate(PREFECTURES):
            if address.startswith(name):
                return p, address[len(name):]
        return self.prefecture_of_municipality(address), address

    def search(self, p, a1):
        """(entry of the municipality or -1, matched entry or -1, the rest)"""
        first = self.first_entry[p]
        found = [first[n] for n in self.names_beginning(a1) if n in first]
        if not found:
            return -1, -1, ""
        entries = self.entries[p]
        k0 = min(found)
        a2 = a1[len(entries[k0][1]):]
        if a2.startswith(OAZA):
            a2 = a2[len(OAZA):]
        for k in range(k0, len(entries)):
            if not a1.startswith(entries[k][1]):
                break
            if a2.startswith(entries[k][2]):
                return k0, k, a2
        return k0, -1, a2


def postal(code):
    return code[:3] + "-" + code[3:7]


def job0(d, field):
    if field:
        p, a1 = d.prefecture(field)
        if p >= 0:
            _, k, _ = d.search(p, a1)
            if k >= 0:
                return [postal(d.entries[p][k][0]), field]
    return ["", field]


def job1(d, field):
    for p, name in enumerate(PREFECTURES):
        if field.startswith(name):
            return ["%02d" % (p + 1), field]
    return [field]


def job2(d, field):
    p = d.prefecture_of_municipality(field)
    return [PREFECTURES[p] if p >= 0 else "", field]


def job3(d, field):
    if not field:
        return ["", "", "", ""]
    p, a1 = d.prefecture(field)
    if p < 0:
        return ["", "", "", field]
    city, k, a2 = d.search(p, a1)
    if city < 0:
        return [PREFECTURES[p], "", "", a1]
    town = d.entries[p][k][2] if k >= 0 else ""
    if not town:
        return [PREFECTURES[p], d.entries[p][city][1], "", a2]
    rest = a2[len(town):]
    if rest.startswith(AZA):
        rest = rest[len(AZA):]
    return [PREFECTURES[p], d.entries[p][city][1], town, rest]


def main(job, field, dictionary, src, dst):
    d = Dictionary(dictionary)
    work = (job0, job1, job2, job3)[int(job)]
    i = int(field) - 1
    with open(src, encoding="latin-1", newline="") as fin, open(dst, "w", encoding="latin-1", newline="") as fout:
        out = csv.writer(fout, lineterminator="\r\n")
        for row in csv.reader(fin):
            if len(row) > i:
                row[i:i + 1] = work(d, row[i])
            out.writerow(row)


if __name__ == "__main__":
    main(*sys.argv[1:])
