#!/usr/bin/env python3
"""Fails when a test or benchmark source of the tree is built by no program.

Every tests/**/*Test.cpp must be listed in its folder's tests.cmake (CORE_TEST_SOURCES,
GUI_TEST_SOURCES or OFFICE_TEST_SOURCES) and every bench/*Bench.cpp in
bench/CMakeLists.txt (target_sources(dravelton-bench ...)): a file left out compiles
nowhere and its tests never run. The build writes what it lists into the list files
(one absolute path a line); the tree is read as it stands when the check runs.

With --compiles, fails instead when a compile of the build holds the source folder's or
the build folder's absolute path anywhere but as a path argument (the file compiled, -I,
-include, -o and the like), which the compiler cache takes relative to its base folder:
such a path (a -D value, say) differs between clones, and the file compiles again in
every clone.

Usage: check-built-sources.py REPO LIST-FILE...
       check-built-sources.py --compiles SOURCE-FOLDER BUILD-FOLDER COMPILE-COMMANDS-JSON
"""
import json
import os
import pathlib
import shlex
import sys

# Options whose argument is a path, joined to it (-I/x) or as the next argument (-I /x).
PATH_OPTIONS = ("-I", "-isystem", "-iquote", "-idirafter", "-include", "-imacros",
                "-MF", "-MT", "-MQ", "-o", "-c")

PATTERNS = [("tests", "**/*Test.cpp"), ("bench", "*Bench.cpp")]


def where_to_list(rel: pathlib.PurePosixPath) -> str:
    if rel.parts[0] == "bench":
        return "list it with target_sources(dravelton-bench ...) in bench/CMakeLists.txt"
    folder = "tests/" + rel.parts[1] if len(rel.parts) > 2 else "tests"
    kind = "GUI_TEST_SOURCES" if rel.name.endswith("GuiTest.cpp") else "CORE_TEST_SOURCES"
    return f"list it in {folder}/tests.cmake ({kind})"


def folder_spellings(folder: str) -> list:
    """The folder as given and as resolved, without a final "/", longest first."""
    names = {folder.rstrip("/") or "/", os.path.realpath(folder)}
    return sorted(names, key=len, reverse=True)


def is_path_argument(arg: str, after: str, folders: list) -> bool:
    if after in PATH_OPTIONS or not arg.startswith("-"):
        return any(arg == f or arg.startswith(f + "/") for f in folders)
    for option in PATH_OPTIONS:
        if arg.startswith(option) and len(arg) > len(option):
            return is_path_argument(arg[len(option):], option, folders)
    return False


def check_compiles(source: str, build: str, commands_file: str) -> int:
    named = [("source", folder_spellings(source)), ("build", folder_spellings(build))]
    everything = folder_spellings(source) + folder_spellings(build)
    compiles = json.loads(pathlib.Path(commands_file).read_text(encoding="utf-8"))
    faults = 0
    for entry in compiles:
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        file = entry["file"]
        for folders in (folder_spellings(source), folder_spellings(build)):
            for f in folders:
                if file.startswith(f + "/"):
                    file = file[len(f) + 1:]
                    break
        after = ""
        for arg in args[1:]:
            if not is_path_argument(arg, after, everything):
                held = [kind for kind, folders in named if any(f in arg for f in folders)]
                if held:
                    faults += 1
                    shown = arg if len(arg) <= 120 else arg[:117] + "..."
                    print(f"{file}: its compile holds the {held[-1]} folder's absolute path "
                          f"in {shown}: name it relative to the program that uses it "
                          f"(dv_path_from_programs, tests/support/ProgramFolder.h)")
            after = arg
    print(f"{faults} absolute paths in {len(compiles)} compiles")
    return 1 if faults or not compiles else 0


def main() -> int:
    if len(sys.argv) == 5 and sys.argv[1] == "--compiles":
        return check_compiles(sys.argv[2], sys.argv[3], sys.argv[4])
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
