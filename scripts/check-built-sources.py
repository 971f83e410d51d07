#!/usr/bin/env python3
"""Fails when a test or benchmark source of the tree is built by no program.

Every tests/**/*Test.cpp must be listed in its folder's tests.cmake (CORE_TEST_SOURCES,
GUI_TEST_SOURCES or OFFICE_TEST_SOURCES) and every bench/*Bench.cpp in
bench/CMakeLists.txt (target_sources(dravelton-bench ...)): a file left out compiles
nowhere and its tests never run. The build writes what it lists into the list files
(one absolute path a line); the tree is read as it stands when the check runs.

Usage: check-built-sources.py REPO LIST-FILE...
"""
import pathlib
import sys

PATTERNS = [("tests", "**/*Test.cpp"), ("bench", "*Bench.cpp")]


def where_to_list(rel: pathlib.PurePosixPath) -> str:
    if rel.parts[0] == "bench":
        return "list it with target_sources(dravelton-bench ...) in bench/CMakeLists.txt"
    folder = "tests/" + rel.parts[1] if len(rel.parts) > 2 else "tests"
    kind = "GUI_TEST_SOURCES" if rel.name.endswith("GuiTest.cpp") else "CORE_TEST_SOURCES"
    return f"list it in {folder}/tests.cmake ({kind})"


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    repo = pathlib.Path(sys.argv[1]).resolve()
    built = set()
    for list_file in sys.argv[2:]:
        for line in pathlib.Path(list_file).read_text(encoding="utf-8").splitlines():
            if line.strip():
                built.add(pathlib.Path(line.strip()).resolve())
    faults = []
    found = 0
    for folder, pattern in PATTERNS:
        for path in sorted((repo / folder).glob(pattern)):
            found += 1
            if path.resolve() not in built:
                rel = pathlib.PurePosixPath(path.relative_to(repo).as_posix())
                faults.append(f"{rel}: built by no program: {where_to_list(rel)}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} of {found} test and benchmark sources not built")
    return 1 if faults or found == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
