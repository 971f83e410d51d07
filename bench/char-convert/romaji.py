"""Hiragana to romaji over every field of a Shift-JIS CSV: the long-vowel marks removed,
the three romaji tables applied row by row, then the fix-ups for ん and っ. Reads the
file named first, writes the second."""
import sys

YOUON_LONG = "きゅうKYU きょうKYO しゅうSHU しょうSHO ちゅうCHU ちょうCHO にゅうNYU にょうNYO ひゅうHYU ひょうHYO みゅうMYU みょうMYO りゅうRYU りょうRYO ぎゅうGYU ぎょうGYO じゅうJU じょうJO びゅうBYU びょうBYO ぴゅうPYU ぴょうPYO"
LONG_VOWEL = "おうO おおO こうKO そうSO とうTO のうNO ほうHO もうMO ようYO ろうRO ごうGO ぞうZO どうDO ぼうBO ぽうPO きゃKYA きゅKYU きょKYO しゃSHA しゅSHU しょSHO ちゃCHA ちゅCHU ちょCHO にゃNYA にゅNYU にょNYO ひゃHYA ひゅHYU ひょHYO みゃMYA みゅMYU みょMYO りゃRYA りゅRYU りょRYO ぎゃGYA ぎゅGYU ぎょGYO びゃBYA びゅBYU びょBYO ぴゃPYA ぴゅPYU ぴょPYO じゃJA じゅJU じょJO"
KANA = "しSHI ちCHI つTSU かKA きKI くKU けKE こKO さSA すSU せSE そSO たTA てTE とTO なNA にNI ぬNU ねNE のNO はHA ひHI ふFU へHE ほHO まMA みMI むMU めME もMO やYA ゆYU よYO らRA りRI るRU れRE ろRO わWA がGA ぎGI ぐGU げGE ごGO ざZA じJI ずZU ぜZE ぞZO だDA ぢJI づZU でDE どDO ばBA びBI ぶBU べBE ぼBO ぱPA ぴPI ぷPU ぺPE ぽPO あA いI うU えE おO ゐI ゑE をO んN"


def rows(table, kana):
    return [(r[:kana], r[kana:]) for r in table.split()]


TABLES = rows(YOUON_LONG, 3) + rows(LONG_VOWEL, 2) + rows(KANA, 1)


def romaji(t):
    t = t.replace("ー", "")
    for k, r in TABLES:
        if k in t:
            t = t.replace(k, r)
    t = t.replace("NB", "MB").replace("NM", "MM").replace("NP", "MP")
    if "っ" in t:
        for tail in ("CHI", "CHA", "CHU", "CHO"):
            t = t.replace("っ" + tail, "T" + tail)
        out = []
        for i, c in enumerate(t):
            if c == "っ":
                if i + 1 < len(t) and ord(t[i + 1]) < 0x80:
                    out.append(t[i + 1])
                elif i + 1 < len(t):
                    out.append(c)
            else:
                out.append(c)
        t = "".join(out)
    return t.replace("UU", "U")


with open(sys.argv[1], encoding="cp932", newline="") as src, open(
    sys.argv[2], "w", encoding="cp932", newline=""
) as dst:
    for line in src:
        body = line.rstrip("\r\n")
        dst.write(",".join(romaji(f) for f in body.split(",")) + "\r\n")
