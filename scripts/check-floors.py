#!/usr/bin/env python3
"""Fails when a file under src/ includes a file of a floor above its own.

The floors, lowest first, are the folders of src/ in the order below; a file may
include its own floor and the floors below it. Every folder of src/ must have a place
in the order. tests/ and bench/ stand above every floor and are not checked.

A file may not declare a class ahead that only a floor above its own defines either
("class WorkStore;" in a common file): a lower floor that names a higher floor's class
knows it as surely as by an include. The classes are those a header of src/ defines at
namespace scope (unindented "class Name {" or "struct Name : ... {"); a declaration of a
class that no floor defines (the toolkit's) is not checked.

It also fails on a UTF-8 text made a wxString by wxString::FromUTF8 anywhere but
platform/WxText.h: that call gives an empty string for bytes that are not UTF-8, where
WxFromUtf8 (or W, WxFromPath) keeps the text.

And on a case fold of the toolkit or the C library (IsSameAs(..., false), CmpNoCase,
Lower(), MakeUpper(), tolower, strcasecmp, ...): those fold letters past A-Z or by the
locale. Names that compare without case fold A-Z through platform/Ascii.h; paths compare
as this system's names do through SamePathText or PathTextKey of platform/PathNames.h.

And on a byte fold of text outside the two places that fold: a trail byte of a CP932
double-byte character may be any of A-Z and a-z, so a fold byte by byte turns ア (83 41)
into ヂ (83 61). The data's text folds by character through common/LetterCase.h.
  * A fold written by hand (c + ('a' - 'A'), c - 'a' + 'A', c | 0x20, c ^ 0x20,
    c & 0xDF, c + 32 beside a letter) is refused anywhere but platform/Ascii.h and
    common/LetterCase.h.
  * The folds of platform/Ascii.h (AsciiLower, AsciiUpper, EqualNoCase, StartsWithNoCase,
    EndsWithNoCase, FindNoCase) are refused in the floors that hold the data's text
    (FOLD_FLOORS) but where they cannot reach a trail byte: a whole comparison with, or a
    prefix of, an ASCII literal (a text equal to one is ASCII throughout; its first byte
    starts a character); a suffix or a search of an ASCII literal that begins below 0x40,
    where no trail byte is (".csv", "<meta"); a fold of a literal; and the places of
    ASCII_ONLY, each with its reason. platform and office fold only names, MIME fields,
    markup, zip entries and sheet names (ASCII or UTF-8: no byte of a UTF-8 character is
    below 0x80); the data's text reaches office as cell text, which it never folds.

And on folders of the office room (office/'s own folders) that include each other, through
any number of others: a cycle among them leaves no order in which one can be read, built
or mended apart. The cycles still standing are listed in OFFICE_CYCLES, each with its
reason; a cycle that joins another folder to them, and one of those that no longer
stands, fail (mended, it comes off the list).

Usage: check-floors.py [source folder]   (default: src/ beside this script's folder)
"""
import pathlib
import re
import sys

FLOORS = ["platform", "common", "document", "view", "office", "tools", "shori", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = {".h", ".hpp", ".cpp", ".inc"}
FROM_UTF8 = re.compile(r"\bwxString::FromUTF8\s*\(")
TEXT_EDGE = "platform/WxText.h"
CASE_FOLD = re.compile(r"\b(?:tolower|toupper|towlower|towupper|strcasecmp|strncasecmp|CmpNoCase)\s*\("
                       r"|\.(?:Lower|Upper|MakeLower|MakeUpper)\s*\(\s*\)"
                       r"|\bIsSameAs\s*\([^;]*\bfalse\s*\)")
HAND_FOLD = re.compile(r"'[aA]'\s*[-+]\s*'[aA]'"
                       r"|[|^]\s*0x20\b|&\s*(?:0xDF|~0x20)\b"
                       r"|[-+]=?\s*(?:32|0x20)\b(?=.*'[A-Za-z]')|'[A-Za-z]'.*[-+]=?\s*(?:32|0x20)\b")
FOLDERS = {"platform/Ascii.h", "common/LetterCase.h"}
FOLD_FLOORS = {"common", "document", "view", "shori", "app", "tools"}
ASCII_FOLD = re.compile(r"\b(?:AsciiLower|AsciiUpper|EqualNoCase|StartsWithNoCase|EndsWithNoCase|FindNoCase)\s*\(")
SAFE_ASCII_FOLD = re.compile(r'\b(?:EqualNoCase|StartsWithNoCase)\s*\([^;]*?"[ -~]*"\s*\)'
                             r'|\b(?:EndsWithNoCase|FindNoCase)\s*\([^;]*?"[ -?][ -~]*"\s*[,)]'
                             r"""|\b(?:AsciiLower|AsciiUpper)\s*\(\s*(?:"[ -~]*"|'[ -~]')\s*\)""")
# Folds of platform/Ascii.h in those floors on texts that are ASCII or UTF-8: the file, a
# piece of the line, and why.
ASCII_ONLY = [
    ("shori/otherfile/MatchingDlg.cpp", "AsciiLower(", "the extension of a path, which is UTF-8"),
    ("view/ChildView.cpp", "AsciiUpper(static_cast<char>(code))", "a key code below 0x80, not text"),
    ("tools/FileHash.cpp", "AsciiLower(text) : AsciiUpper(text)", "the hexadecimal digits of a digest"),
    ("tools/FileRename.cpp", "EqualNoCase(row.Original, p)", "file names, which are UTF-8"),
    ("tools/FileList.cpp", "AsciiLower(type)", "the extension of a file name, which is UTF-8"),
]
# A class defined, and a class declared ahead, at namespace scope (not indented).
CLASS_DEFINED = re.compile(r"^(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::(?!:)[^;{]*)?\{")
CLASS_DECLARED = re.compile(r"^(?:class|struct)\s+(\w+)\s*;")


def defining_floors(src, files, rank):
    """The floors whose headers define each class name."""
    floors = {}
    for path in files:
        rel = path.relative_to(src)
        if path.suffix != ".h" or len(rel.parts) < 2 or rel.parts[0] not in rank:
            continue
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = CLASS_DEFINED.match(line)
            if match:
                floors.setdefault(match.group(1), set()).add(rel.parts[0])
    return floors


# The cycles among the office room's folders still standing: the bridges, the packages'
# reading, the suite's runs and the texts' sheets take each other's types and readers.
OFFICE_CYCLES = {
    frozenset({"bridge", "package", "suite", "text"}):
        "the check's and the readings' types (BookSheets, StoredResult, OwnSheets) stand in "
        "bridge/ and package/, which the suite's CSV and the texts' sheets take",
}


def office_cycles(src, files):
    """The sets of the office room's folders that include each other, each sorted."""
    edges = {}
    for path in files:
        rel = path.relative_to(src)
        if len(rel.parts) < 3 or rel.parts[0] != "office":
            continue
        own = rel.parts[1]
        edges.setdefault(own, set())
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1).startswith("office/") and match.group(1).count("/") >= 2:
                target = match.group(1).split("/")[1]
                if target != own:
                    edges[own].add(target)
                    edges.setdefault(target, set())

    def reach(start):
        seen, todo = set(), [start]
        while todo:
            for nxt in edges.get(todo.pop(), ()):
                if nxt not in seen:
                    seen.add(nxt)
                    todo.append(nxt)
        return seen

    reached = {folder: reach(folder) for folder in edges}
    cycles = set()
    for folder in edges:
        if folder in reached[folder]:
            cycles.add(frozenset(f for f in reached[folder] if folder in reached[f]))
    return sorted((sorted(c) for c in cycles), key=lambda c: c[0])


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    rank = {name: i for i, name in enumerate(FLOORS)}
    faults = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in rank:
            faults.append(f"{src.name}/{folder.name}/: a folder without a floor (add it to FLOORS)")
    files = sorted(p for p in src.rglob("*") if p.suffix in SOURCES and p.is_file())
    defined = defining_floors(src, files, rank)
    for path in files:
        rel = path.relative_to(src)
        own = rel.parts[0] if len(rel.parts) > 1 else None
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            code = line.split("//", 1)[0]
            if rel.as_posix() != TEXT_EDGE and FROM_UTF8.search(code):
                faults.append(f"{src.name}/{rel.as_posix()}:{number}: wxString::FromUTF8 drops a text that is "
                              f"not UTF-8 (use WxFromUtf8, W or WxFromPath of {TEXT_EDGE})")
            if CASE_FOLD.search(code):
                faults.append(f"{src.name}/{rel.as_posix()}:{number}: a case fold past A-Z or by the locale "
                              f"(names: platform/Ascii.h; paths: SamePathText or PathTextKey of "
                              f"platform/PathNames.h)")
            where = rel.as_posix()
            if where not in FOLDERS and HAND_FOLD.search(code):
                faults.append(f"{src.name}/{where}:{number}: a byte fold of text by hand (text: LetterCase.h "
                              f"of common; names: platform/Ascii.h)")
            if (own in FOLD_FLOORS and where not in FOLDERS and ASCII_FOLD.search(SAFE_ASCII_FOLD.sub("", code))
                    and not any(where == f and piece in code for f, piece, _ in ASCII_ONLY)):
                faults.append(f"{src.name}/{where}:{number}: a byte fold of the data's text (LetterCase.h of "
                              f"common folds by character)")
            if own not in rank:
                continue
            declared = CLASS_DECLARED.match(line)
            if declared and declared.group(1) in defined:
                floors = defined[declared.group(1)]
                if min(rank[f] for f in floors) > rank[own]:
                    above = "/".join(sorted(floors, key=rank.get))
                    faults.append(f"{src.name}/{rel.as_posix()}:{number}: declares class {declared.group(1)} "
                                  f"of {above} ({above} is above {own})")
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            floor = target.split("/")[0] if "/" in target else own
            if floor in rank and rank[floor] > rank[own]:
                faults.append(f"{src.name}/{rel.as_posix()}:{number}: includes {target} ({floor} is above {own})")
    known = OFFICE_CYCLES if src.resolve() == (pathlib.Path(__file__).resolve().parent.parent / "src") else {}
    cycles = office_cycles(src, files)
    for cycle in cycles:
        if frozenset(cycle) not in known:
            faults.append(f"{src.name}/office/: the folders {', '.join(cycle)} include each other "
                          f"(through their includes, each reaches every other)")
    for cycle in known:
        if sorted(cycle) not in cycles:
            faults.append(f"{src.name}/office/: the cycle of {', '.join(sorted(cycle))} listed in OFFICE_CYCLES "
                          f"no longer stands (take it off the list)")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} fault(s) against the floors " + " < ".join(FLOORS) + " and the text edge")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
