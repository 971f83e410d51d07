#!/usr/bin/env python3
"""scripts/engine-tests.py tells each failure by what failed: a test of an engine by the
processings whose row names that engine, a test of a shared piece (the store) by the piece,
never by the processings whose engines its fixtures include; a test of a shared table (one
test over many engines) by the processings whose engines it includes; a test the program
was killed in (no report written) by that test's processing. A fake test program fails
one test of each source below, another is killed in a test, and the reports are read.

Usage: engine-tests-tell.py SOURCE-ROOT"""
import pathlib
import re
import subprocess
import sys
import tempfile

TEST = re.compile(r"^TEST(?:_F)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)

# A source, and how the report must begin its failure (and must not name).
CASES = [
    ("document/WorkStoreRolesTest.cpp", "document/WorkStore: its test ", "processing"),
    ("document/WorkStoreAppendTest.cpp", "document/WorkStore: its test ", "processing"),
    ("shori/record/DblDelTest.cpp", "processing 6 (", "document/"),
    ("shori/record/Sort2Test.cpp", "processing 5 (", "processing 6 ("),
    ("shori/PathBytesTest.cpp", "processing 70 (", "a processing"),
]
# The source a killed program was in, and how the report must begin its failure.
KILLED = ("shori/record/DblDelTest.cpp", "processing 6 (")

FAKE = '''#!/usr/bin/env python3
import json, sys
failing = open(sys.argv[0] + ".failing").read().split()
out = next(a for a in sys.argv if a.startswith("--gtest_output=json:"))[len("--gtest_output=json:"):]
suites = {}
for name in failing:
    suite, test = name.split(".")
    suites.setdefault(suite, []).append({"name": test, "failures": [{"failure": "planted"}]})
json.dump({"testsuites": [{"name": s, "testsuite": t} for s, t in suites.items()]}, open(out, "w"))
sys.exit(1)
'''

# Begins the first test asked for, then is killed, as a test that runs out of memory is.
FAKE_KILLED = '''#!/bin/sh
wanted=$(cat "$0.running")
echo "[ RUN      ] $wanted"
kill -9 $$
'''


def report(root, fake, processings):
    return subprocess.run([sys.executable, str(root / "scripts" / "engine-tests.py"), str(root), str(fake),
                           "--processing", processings], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True).stdout


def main(argv):
    root = pathlib.Path(argv[1]).resolve()
    failing = {}
    for rel, _, _ in CASES:
        suite, name = TEST.search((root / "tests" / rel).read_text(encoding="utf-8")).groups()
        failing[rel] = f"{suite}.{name}"
    with tempfile.TemporaryDirectory() as work:
        fake = pathlib.Path(work) / "fake-tests"
        fake.write_text(FAKE)
        fake.chmod(0o755)
        (pathlib.Path(work) / "fake-tests.failing").write_text("\n".join(failing.values()))
        out = report(root, fake, "5,6,24,70")
        killed = pathlib.Path(work) / "killed-tests"
        killed.write_text(FAKE_KILLED)
        killed.chmod(0o755)
        suite, name = TEST.search((root / "tests" / KILLED[0]).read_text(encoding="utf-8")).groups()
        (pathlib.Path(work) / "killed-tests.running").write_text(f"{suite}.{name}")
        out_killed = report(root, killed, "6")
    lines = out.splitlines()
    faults = 0
    for rel, begins, never in CASES:
        test = failing[rel]
        told = [line for line in lines if f" {test} failed " in line]
        if len(told) != 1 or not told[0].startswith(begins) or never in told[0].split(":")[0]:
            print(f"{test} (tests/{rel}): told as {told}, where it begins {begins!r} and names no {never!r}")
            faults += 1
    told = [line for line in out_killed.splitlines() if f" {suite}.{name} failed " in line]
    if len(told) != 1 or not told[0].startswith(KILLED[1]):
        print(f"{suite}.{name} (tests/{KILLED[0]}), killed: told as {told}, where it begins {KILLED[1]!r}")
        print(out_killed)
        faults += 1
    if faults:
        print(out)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
