#!/usr/bin/env python3
"""Runs the engine tests of the processings of the map, and names the processing of
each test that fails.

A processing's engine tests are the tests of the sources under tests/ that include one
of the engines its row in the map's table "The processings by what they do"
(docs/ARCHITECTURE.md) names: the same sources that ProcessingTable.EveryEngineOfTheMap-
HasATestThatRunsIt takes for an engine's own (not the walks of tests/app/, the fuzzers,
nor the shared tables it lists in kSharedEngineTables), and for an engine of the shell
(app/Name) the test tests/app/NameTest.cpp. The shared tables run too: a failure there
is told by the processings its text names, else by those whose engines the table
includes. The core tests run in dravelton_tests, those that open windows in
dravelton_gui_tests (on a display of their own, tests/support/own-display.sh); the
office tests need the suite and run under `ctest -L office`: they are only listed.

Each failure is told as "processing N (name): Suite.Test failed (tests/path)", with the
test's first lines of failure, so that a wrong order, a lost piece or a wrong name in an
engine fails by the processing it breaks. A test source has a subject of its own where
its name is that of a header beside it under src/ (tests/document/WorkStoreRolesTest.cpp:
document/WorkStore): its failure is told by the processings whose row names that subject,
and where none does (a shared piece such as the store, which the source's fixtures run
through an engine), by the subject itself: "document/WorkStore: Suite.Test failed".

Usage: engine-tests.py SOURCE-ROOT TESTS-PROGRAM [GUI-TESTS-PROGRAM] [--processing N[,N…]]
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROW = re.compile(r"^\| (\d+) \| ([^|]+?) \|")
ENGINE = re.compile(r"`(\w+/[\w/]+)`")
INCLUDE = re.compile(r'#include "([\w/]+)\.h"')
LISTED = re.compile(r"list\(APPEND (CORE|GUI|OFFICE)_TEST_SOURCES ([^)]+)\)")
TEST = re.compile(r"^TEST(_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)
SHARED = re.compile(r"kSharedEngineTables\[\] = \{(.*?)\};", re.S)
PROGRESS = re.compile(r"^\[ +(RUN|OK|FAILED) +\] (\S+?)(?: \(\d+ ms\))?$")
NAMED = re.compile(r"\((?:\w+, )?(?:processing )?(\d+)\)")
OWN_DISPLAY = pathlib.Path(__file__).resolve().parent.parent / "tests" / "support" / "own-display.sh"


def map_rows(root: pathlib.Path):
    """The map's rows: number to (name, engines)."""
    rows, in_table = {}, False
    for line in (root / "docs" / "ARCHITECTURE.md").read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_table = line == "## The processings by what they do"
        m = ROW.match(line) if in_table else None
        if m:
            last = line[line.rstrip("| ").rfind("|"):]
            rows[int(m.group(1))] = (m.group(2).strip(), ENGINE.findall(last))
    return rows


def test_programs(root: pathlib.Path):
    """Each test source listed by a tests.cmake (paths under tests/, as tests/CMakeLists.txt
    includes them), to its program."""
    programs = {}
    for cmake in (root / "tests").rglob("tests.cmake"):
        for kind, files in LISTED.findall(cmake.read_text(encoding="utf-8")):
            for f in files.split():
                programs[f] = kind.lower()
    return programs


def shared_tables(root: pathlib.Path):
    text = (root / "tests" / "app" / "ProcessingMapTest.cpp").read_text(encoding="utf-8")
    m = SHARED.search(text)
    return set(re.findall(r'"([^"]+)"', m.group(1))) if m else set()


def own_subject(root: pathlib.Path, rel: str):
    """The subject a test source is named after: tests/DIR/NameTest.cpp, or NameMoreTest.cpp,
    tests src/DIR/Name.h (the longest such name); None where no header is so named."""
    path = pathlib.PurePosixPath(rel)
    if not path.name.endswith("Test.cpp"):
        return None
    stem = path.name[:-len("Test.cpp")]
    folder = root / "src" / path.parent
    names = [h.stem for h in folder.glob("*.h") if stem.startswith(h.stem)] if folder.is_dir() else []
    return f"{path.parent}/{max(names, key=len)}" if names else None


def test_names(text: str):
    """The gtest names of a source's tests (a pattern for a parameterised one)."""
    names = []
    for kind, suite, name in TEST.findall(text):
        names.append(f"*/{suite}.{name}/*" if kind == "_P" else f"{suite}.{name}")
    return names


def run(program, names, gui, report_dir):
    """Runs `names` in `program`; the names of the tests that failed with their failures."""
    out = pathlib.Path(report_dir) / (pathlib.Path(program).name + ".json")
    command = [program, "--gtest_filter=" + ":".join(names), "--gtest_output=json:" + str(out)]
    if gui:
        # A display of its own: tests of another process on a shared one would move the
        # focus and take the clipboard and the keys these tests send.
        if shutil.which("Xvfb"):
            command = ["sh", str(OWN_DISPLAY)] + command
        elif not os.environ.get("DISPLAY"):
            print("no display and no Xvfb: the window tests of the engines are not run")
            return {}
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace")
    failed = {}
    if out.exists():
        for suite in json.loads(out.read_text(encoding="utf-8", errors="replace")).get("testsuites", []):
            for t in suite.get("testsuite", []):
                if t.get("failures"):
                    failed[f"{suite['name']}.{t['name']}"] = [f["failure"] for f in t["failures"]]
    elif done.returncode != 0:
        # No report: the program ended inside a test (killed, crashed). The tests it began
        # and never ended are the ones that failed; the ones it failed before say so too.
        began, ended = [], set()
        for line in done.stdout.splitlines():
            m = PROGRESS.match(line)
            if m and m.group(1) == "RUN":
                began.append(m.group(2))
            elif m:
                ended.add(m.group(2))
                if m.group(1) == "FAILED":
                    failed[m.group(2)] = ["failed before the program ended"]
        why = f"the program ended with {done.returncode} in this test, writing no report"
        for t in began:
            if t not in ended:
                failed[t] = [why + "\n" + done.stdout[-2000:]]
    if done.returncode != 0 and not failed:
        # Ended before any test began: every test of the list is unrun.
        for t in names:
            failed[t] = [f"the program ended with {done.returncode} before its tests ran\n" + done.stdout[-2000:]]
    return failed


def matches(test: str, pattern: str) -> bool:
    if pattern.startswith("*/"):
        suite_name = pattern[2:-2]
        return f"/{suite_name}/" in f"/{test}/"
    return test == pattern


def main(argv):
    only = None
    if "--processing" in argv:
        at = argv.index("--processing")
        only = {int(n) for n in argv[at + 1].split(",")}
        argv = argv[:at] + argv[at + 2:]
    if len(argv) < 3:
        print(__doc__)
        return 2
    root = pathlib.Path(argv[1]).resolve()
    programs = {"core": argv[2], "gui": argv[3] if len(argv) > 3 else None}
    rows = map_rows(root)
    listed = test_programs(root)
    shared = shared_tables(root)
    sources, tables = {}, {}
    for path in (root / "tests").rglob("*.cpp"):
        rel = path.relative_to(root / "tests").as_posix()
        if rel.startswith("fuzz/") or rel not in listed:
            continue
        (tables if rel in shared else sources)[rel] = path.read_text(encoding="utf-8", errors="replace")

    owners = {}  # a test name pattern to the processings and the source it belongs to
    faults = 0
    for number, (name, engines) in sorted(rows.items()):
        if only is not None and number not in only:
            continue
        # Under tests/app/ only a test named after an engine of the shell is its own: the
        # walks there include every engine.
        own = [rel for rel, text in sources.items()
               if set(INCLUDE.findall(text)) & set(engines)
               and (not rel.startswith("app/") or any(rel == e + "Test.cpp" for e in engines))]
        if not own:
            print(f"processing {number} ({name}): no engine test includes {' '.join(engines)}")
            faults += 1
            continue
        for rel in own:
            for t in test_names(sources[rel]):
                owners.setdefault((listed[rel], t), (set(), rel))[0].add(number)
    # The shared tables (one test over the engines of many processings) run whole; a
    # failure is told by the processings its text names ("vertical split (70)",
    # "(FieldToukei, processing 78)"), else by every processing whose engine it includes.
    for rel, text in tables.items():
        included = set(INCLUDE.findall(text))
        numbers = {n for n, (_, engines) in rows.items() if included & set(engines)}
        if only is not None:
            numbers &= only
        if not numbers:
            continue
        for t in test_names(text):
            owners.setdefault((listed[rel], t), (set(), rel))[0].update(numbers)
    if only is not None and not only <= set(rows):
        for n in sorted(only - set(rows)):
            print(f"processing {n}: the map has no row for it")
            faults += 1

    office = sorted({rel for (kind, _), (_, rel) in owners.items() if kind == "office"})
    for rel in office:
        print(f"tests/{rel}: office tests, run with ctest -L office")
    ran = 0
    with tempfile.TemporaryDirectory() as report:
        for kind in ("core", "gui"):
            names = sorted(t for (k, t) in owners if k == kind)
            if not names or not programs[kind]:
                continue
            ran += len(names)
            for test, failures in sorted(run(programs[kind], names, kind == "gui", report).items()):
                whose = [(p, rel) for (k, t), (p, rel) in owners.items() if k == kind and matches(test, t)]
                numbers = sorted({n for p, _ in whose for n in p})
                if any(rel in tables for _, rel in whose):
                    named = {int(n) for f in failures for n in NAMED.findall(f)} & set(numbers)
                    numbers = sorted(named) or numbers
                # A source named after a piece of its own is told by that piece: by the
                # processings whose row names it, else by the piece, never by the
                # processings whose engines its fixtures merely include.
                subjects = {own_subject(root, rel) for _, rel in whose if rel not in tables}
                pieces = []
                if len(whose) == 1 and len(subjects) == 1 and None not in subjects:
                    (subject,) = subjects
                    numbers = sorted(n for n, (_, engines) in rows.items() if subject in engines)
                    pieces = [] if numbers else [subject]
                files = sorted({rel for _, rel in whose})
                told = ", ".join(pieces + [f"processing {n} ({rows[n][0]})" for n in numbers]) or "a processing"
                where = " ".join("tests/" + f for f in files)
                print(f"{told}: {'its test' if pieces else 'its engine test'} {test} failed ({where})")
                for f in failures:
                    for line in f.splitlines()[:6]:
                        print("    " + line)
                faults += 1
    print(f"{ran} engine tests of {len({n for p, _ in owners.values() for n in p})} processings run, "
          f"{faults} fault{'s' if faults != 1 else ''}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
