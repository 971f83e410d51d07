#!/usr/bin/env python3
"""Builds res/Manual.pdf, the program's manual, from the processing names
(src/common/ShoriNames.cpp, as many as ShoriNameCount in src/common/ShoriNames.h) and
their help texts (res/help/RemTexts.inc): one HTML page, turned into PDF by LibreOffice
(headless). Run it after changing a help text."""
import html
import pathlib
import re
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parent.parent
header = (root / "src/common/ShoriNames.h").read_text(encoding="utf-8")
count = int(re.search(r"inline constexpr int ShoriNameCount = (\d+);", header).group(1))
source = (root / "src/common/ShoriNames.cpp").read_text(encoding="utf-8")
block = source[source.index("kShoriNames["):]
block = block[: block.index("};")]
names = re.findall(r'u8"((?:[^"\\]|\\.)*)"', block)
names = [n for n in names if n]
if len(names) != count:
    sys.exit(f"make-manual.py: {len(names)} names in src/common/ShoriNames.cpp, ShoriNameCount is {count}")

inc = (root / "res/help/RemTexts.inc").read_text(encoding="utf-8")
paragraphs = dict(re.findall(r'REM_PARAGRAPH\((\w+), u8R"~\((.*?)\)~"\)', inc, re.S))
markers = {"@MATCH": "MatchOptions", "@UNIT": "UnitChoice", "@FOLDER": "OutputFolder", "@SUBSTR": "Substring"}
texts = {int(n): t for n, t in re.findall(r'REM_TEXT\((\d+), u8R"~\((.*?)\)~"\)', inc, re.S)}
missing = [n for n in range(1, count + 1) if n not in texts]
if missing:
    sys.exit(f"make-manual.py: no help text (REM_TEXT) for {', '.join(map(str, missing))}")


def expand(text):
    out = []
    for line in text.split("\n"):
        out.append(paragraphs.get(markers.get(line.strip(), ""), line) if line.strip() in markers else line)
    return "\n".join(out)


parts = ['<html><head><meta charset="utf-8"><title>ドラベルトン 取扱説明書</title>',
         "<style>body{font-family:'IPAGothic',sans-serif;font-size:10pt}"
         "h2{font-size:12pt;border-bottom:1px solid #888;page-break-before:always}"
         "pre{font-family:'IPAGothic',monospace;white-space:pre-wrap}</style></head><body>",
         "<h1>ドラベルトン 取扱説明書</h1><p>処理の一覧と、それぞれの処理の説明です。</p><ol>"]
parts += [f"<li>{html.escape(n)}</li>" for n in names]
parts.append("</ol>")
for i, name in enumerate(names, start=1):
    parts.append(f"<h2>≪処理 {i}≫　{html.escape(name)}</h2>")
    parts.append(f"<pre>{html.escape(expand(texts.get(i, '')))}</pre>")
parts.append("</body></html>")

with tempfile.TemporaryDirectory() as tmp:
    page = pathlib.Path(tmp) / "Manual.html"
    page.write_text("\n".join(parts), encoding="utf-8")
    subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                    "--convert-to", "pdf:writer_web_pdf_Export", "--outdir", tmp, str(page)],
                   check=True, stdout=subprocess.DEVNULL)
    (root / "res/Manual.pdf").write_bytes((pathlib.Path(tmp) / "Manual.pdf").read_bytes())
print(f"res/Manual.pdf: {len(names)} processings", file=sys.stderr)
