#!/bin/sh
# A temporary folder that is a file ends the bench with the place and the system's reason,
# as the program tells them, and exit 1: not an uncaught exception.
# Usage: tmpdir-file.sh DRAVELTON-BENCH
bench=$1
fake=$(mktemp -d) || exit 1
trap 'rm -rf "$fake"' EXIT
: > "$fake/file"
TMPDIR="$fake/file" "$bench" --dirty-limit 1000000 --runs 1 join-files 10 > "$fake/out" 2> "$fake/err"
status=$?
if [ "$status" -ne 1 ]; then
    echo "exit $status, not 1"
    cat "$fake/out" "$fake/err"
    exit 1
fi
if ! grep -qxF "dravelton-bench: $fake/file" "$fake/err" || ! grep -qx "Not a directory" "$fake/err"; then
    echo "the place and the reason are not told:"
    cat "$fake/err"
    exit 1
fi
echo "the temporary folder that is a file is named with the reason"
