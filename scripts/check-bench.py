#!/usr/bin/env python3
"""Fails when a benchmark's subcommand or its peer's program is missing, without
running a benchmark.

* Every bench/*Bench.cpp registers something: a bench::Registration (its subcommand of
  dravelton-bench) or a TestDataRegistration (a part of "test-data").
* Every subcommand registered in the sources is one the built program lists (it prints
  its subcommands when run without one).
* Every peer program a source names (an awk or Python script, "field-basics/copy.awk")
  exists under bench/: in a folder the same source names ("/field-basics/"), or for a
  script run by PythonPeer in test-data/. Every such folder exists. Programs a benchmark
  writes itself (a TempPath) are not looked for.
* The tools a benchmark checks for on PATH (HaveTools) are listed when this machine
  lacks them; that is no fault of the tree, the benchmark says it when run.
* Every row of the map's table "The processings by what they do" (docs/ARCHITECTURE.md
  beside BENCH-FOLDER) has a bench cell: the subcommands in backquotes, or "—" and why
  none. Each subcommand named there is registered, its run reaches a comparison of the
  outputs (RunPair or BenchApp::Compare, with a Check of the outputs or NotCompared and
  its reason), and the peer programs its source names are found.

Usage: check-bench.py BENCH-FOLDER DRAVELTON-BENCH
"""
import pathlib
import re
import shutil
import subprocess
import sys

SCRIPT = re.compile(r"([\w./-]+\.(?:awk|py|sed|sh))(?![\w.])")
FOLDER = re.compile(r"^/([\w-]+)/")


def literals_and_code(text: str):
    """The string literals of a C++ source with their offsets, and the source with
    comments removed and every literal emptied (for the code's own patterns)."""
    literals, code = [], []
    i, n, size = 0, len(text), 0
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif text.startswith('R"', i) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delimiter = ")" + text[i + 2:open_paren] + '"'
            end = text.find(delimiter, open_paren)
            literals.append((size, text[open_paren + 1:end]))
            code.append('""')
            size += 2
            i = end + len(delimiter)
        elif c == '"':
            j, value = i + 1, []
            while j < n and text[j] != '"':
                if text[j] == "\\" and j + 1 < n:
                    value.append(text[j:j + 2])
                    j += 2
                else:
                    value.append(text[j])
                    j += 1
            literals.append((size, "".join(value)))
            code.append('""')
            size += 2
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            code.append("' '")
            size += 3
            i = j + 1
        else:
            code.append(c)
            size += 1
            i += 1
    return literals, "".join(code)


MAP_TITLE = "## The processings by what they do"
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof"}
# A pair run (RunPair, or BenchApp::Compare, which calls it) and how its outputs are
# checked, NotCompared and FloorPeer saying why not.
PAIR_RUN = re.compile(r"\bRunPair\s*\(|\.\s*Compare\s*\(")
OUTPUT_CHECK = re.compile(r"\b(SameAsWorking|BytesOf|LinesOf|CheckBy|NotCompared|FloorPeer|BlankReason|BlankPeer)\s*\(")
BLANK_REASON = re.compile(r"\b(BlankReason|BlankPeer)\s*\(")


def blank_reasons(code: str, literals) -> str:
    """The code with each NotCompared("") and FloorPeer(name, does, "") renamed
    BlankReason and BlankPeer (names of the same length, so offsets hold)."""
    out = list(code)
    for m in re.finditer(r"\b(NotCompared|FloorPeer)\s*\(", code):
        arg, skip = m.end(), 2 if m.group(1) == "FloorPeer" else 0
        depth = 0
        while arg < len(code) and skip:
            if code[arg] in "([{":
                depth += 1
            elif code[arg] in ")]}":
                if depth == 0:
                    break
                depth -= 1
            elif code[arg] == "," and depth == 0:
                skip -= 1
            arg += 1
        while arg < len(code) and code[arg].isspace():
            arg += 1
        if code.startswith('""', arg) and arg in literals and not literals[arg].strip():
            name = "BlankReason" if m.group(1) == "NotCompared" else "BlankPeer"
            out[m.start():m.start() + len(name)] = name
    return "".join(out)


def closing(code: str, i: int) -> int:
    """The offset after the bracket that closes the one at i (literals emptied)."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    opening, close, depth = code[i], pairs[code[i]], 0
    for j in range(i, len(code)):
        if code[j] == opening:
            depth += 1
        elif code[j] == close:
            depth -= 1
            if depth == 0:
                return j + 1
    return len(code)


def definitions(code: str):
    """The bodies of the functions a source defines, by name (overloads together)."""
    bodies = {}
    for m in re.finditer(r"\b(\w+)\s*\(", code):
        name = m.group(1)
        if name in KEYWORDS or name[0].isdigit():
            continue
        after = closing(code, m.end() - 1)
        tail = re.match(r"\s*(?:const\b\s*|noexcept\b\s*|override\b\s*|->\s*[\w:<>&*\s]+?)*\{", code[after:])
        if tail:
            start = after + tail.end() - 1
            bodies.setdefault(name, []).append(code[start:closing(code, start)])
    return bodies


def reached(code: str, start: str, bodies) -> str:
    """`start` with the bodies of every function of the same source it reaches."""
    texts, seen, todo = [start], set(), [start]
    while todo:
        # Every name, not only calls: a function is often passed (Registration's Run).
        for name in re.findall(r"\b([A-Za-z_]\w*)\b", todo.pop()):
            if name in bodies and name not in seen:
                seen.add(name)
                texts += bodies[name]
                todo += bodies[name]
    return "\n".join(texts)


def map_rows(path: pathlib.Path):
    """(number, name, bench cell or None) of every row of the map's processing table."""
    rows, in_table, column = [], False, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_table = line == MAP_TITLE
        if not in_table or not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells and cells[0] == "#":
            column = cells.index("bench") if "bench" in cells else None
            continue
        if cells and cells[0].isdigit():
            cell = cells[column] if column is not None and column < len(cells) else None
            rows.append((int(cells[0]), cells[1], cell or None))
    return rows


def program_subcommands(program: str):
    run = subprocess.run([program], capture_output=True, text=True, errors="replace")
    names = set()
    for line in run.stderr.splitlines():
        m = re.match(r"^  ([^\s-][^\s]*)", line)
        if m:
            names.add(m.group(1))
    return names


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    bench = pathlib.Path(sys.argv[1]).resolve()
    faults, tools, peers = [], {}, set()
    registered, runs, source_faults = {}, {}, {}
    sources = sorted(bench.glob("*.cpp"))
    for path in sources:
        name = path.name
        literals, code = literals_and_code(path.read_text(encoding="utf-8", errors="replace"))
        # Registrations: `Registration reg("name", …)` (the name is the first literal
        # after the opening parenthesis) and TestDataRegistration parts.
        # A pair whose outputs are not compared says why: a NotCompared or FloorPeer whose
        # reason is an empty or blank literal is renamed, keeping every offset, to a name
        # that the runs below are searched for.
        code = blank_reasons(code, dict(literals))
        subcommands = []
        bodies = definitions(code)
        for m in re.finditer(r"\bRegistration\s+\w+\s*\(\s*\"\"", code):
            offset = m.end() - 2
            for at, value in literals:
                if at == offset:
                    subcommands.append(value)
                    runs[value] = reached(code, code[m.end():closing(code, code.index("(", m.start())) - 1], bodies)
        parts = re.search(r"\bTestDataRegistration\s*(\w+\s*)?[({]", code)
        for s in subcommands:
            registered[s] = name
        if parts:
            registered.setdefault("test-data", name)
        if name != "Bench.cpp" and name.endswith("Bench.cpp") and not subcommands and not parts:
            faults.append(f"bench/{name}: registers no subcommand: add "
                          f"`const bench::Registration reg(\"name\", \"ARGS  what it measures\", Run);`")
        # Peer programs in the repository: reached through DRAVELTON_BENCH_DIR (a literal
        # after it names the folder) or PythonPeer (test-data/).
        folders = {m.group(1) for at, value in literals for m in [FOLDER.match(value)]
                   if m and re.search(r"DRAVELTON_BENCH_DIR\s*\)\s*\+\s*$", code[max(0, at - 80):at])}
        if "PythonPeer(" in code:
            folders.add("test-data")
        reaches_repo = folders or "DRAVELTON_BENCH_DIR" in code
        for folder in sorted(folders):
            if not (bench / folder).is_dir():
                faults.append(f"bench/{name}: names the folder bench/{folder}/, which does not exist")
                source_faults.setdefault(name, []).append(f"its peer folder bench/{folder}/ is missing")
        for at, value in literals:
            # A program the benchmark writes at run time: TempPath("x.awk"), folder / "x.awk".
            if not reaches_repo or re.search(r"(TempPath\s*\(|/)\s*$", code[max(0, at - 80):at]):
                continue
            for m in SCRIPT.finditer(value):
                script = m.group(1).lstrip("/")
                if "/" in script:
                    where = [bench / script]
                elif folders:
                    where = [bench / f / script for f in sorted(folders)]
                else:
                    where = list(bench.glob("*/" + script))
                peers.add(script)
                if not any(p.is_file() for p in where):
                    shown = ", ".join(str(p.relative_to(bench.parent)) for p in where) or f"bench/*/{script}"
                    faults.append(f"bench/{name}: peer program {script} not found (looked for {shown})")
                    source_faults.setdefault(name, []).append(f"its peer program {script} is missing")
        for m in re.finditer(r"HaveTools\s*\(\s*\{([^}]*)\}", code):
            for at, value in literals:
                if m.start(1) <= at < m.end(1):
                    tools.setdefault(value, name)
    listed = program_subcommands(sys.argv[2])
    if not listed:
        faults.append(f"{sys.argv[2]}: lists no subcommand when run without one")
    for subcommand, name in sorted(registered.items()):
        if listed and subcommand not in listed:
            faults.append(f"bench/{name}: registers \"{subcommand}\", which dravelton-bench does not list")
    # The map: every processing names its bench, registered, comparing, its peers there.
    map_path = bench.parent / "docs" / "ARCHITECTURE.md"
    rows = map_rows(map_path) if map_path.is_file() else []
    if not rows:
        faults.append(f"{map_path}: no table under \"{MAP_TITLE}\"")
    named = set()
    for number, title, cell in rows:
        where = f"processing {number} ({title})"
        benches = re.findall(r"`([^`]+)`", cell or "")
        if not benches:
            if not cell:
                faults.append(f"{where}: the map names no bench")
            elif not re.match(r"^—\s*\(\S.*\)$", cell):
                faults.append(f"{where}: the map's bench cell \"{cell}\" names no subcommand in "
                              f"backquotes, nor \"— (why none)\"")
            continue
        for b in benches:
            named.add(b)
            if b not in registered or (listed and b not in listed):
                faults.append(f"{where}: bench '{b}' is not registered")
            elif b in runs and BLANK_REASON.search(runs[b]):
                which = "NotCompared" if BLANK_REASON.search(runs[b]).group(1) == "BlankReason" else "FloorPeer"
                faults.append(f"{where}: bench '{b}': its {which} gives no reason why the outputs are not "
                              f"compared")
            elif b in runs and not (PAIR_RUN.search(runs[b]) and OUTPUT_CHECK.search(runs[b])):
                faults.append(f"{where}: bench '{b}' compares nothing (its run reaches no RunPair or "
                              f"Compare with a check of the outputs or NotCompared)")
            for missing in source_faults.get(registered.get(b, ""), []):
                faults.append(f"{where}: bench '{b}': {missing}")
    for fault in faults:
        print(fault)
    missing = sorted(t for t in tools if not shutil.which(t))
    if missing:
        print("not on this machine's PATH (the benchmarks that need them say so when run): " + ", ".join(missing))
    print(f"{len(faults)} fault(s) in {len(sources)} benchmark sources, {len(registered)} subcommands, "
          f"{len(peers)} peer programs, {len(rows)} processings of the map naming {len(named)} benches")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
