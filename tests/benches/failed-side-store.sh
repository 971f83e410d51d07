#!/bin/sh
# A peer that fails after ours ran (here a sed that finds no room) leaves the data as the
# pair found them: the pairs after it compare their outputs with the data they began
# with, and none reports a difference of the bench's own making.
# Usage: failed-side-store.sh DRAVELTON-BENCH
bench=$1
fake=$(mktemp -d) || exit 1
trap 'rm -rf "$fake"' EXIT
sed=$(command -v sed) || exit 1
printf '#!/bin/sh\nif [ "$1" = --version ]; then exec %s --version; fi\necho "sed: couldn'"'"'t flush stdout: No space left on device" >&2\nexit 1\n' "$sed" > "$fake/sed"
chmod +x "$fake/sed"
"$bench" gen-csv 2000 "$fake/data.csv" > /dev/null || exit 1
PATH="$fake:$PATH" "$bench" --dirty-limit 1000000 --runs 1 char-replace "$fake/data.csv" > "$fake/out" 2> "$fake/err"
status=$?
if [ "$status" -ne 4 ]; then
    echo "exit $status, not 4"
    cat "$fake/out" "$fake/err"
    exit 1
fi
if grep -q "DIFFERS" "$fake/out"; then
    echo "a pair after the failed side compared with the data the failed pair left:"
    cat "$fake/out"
    exit 1
fi
if ! grep -q "output same" "$fake/out"; then
    echo "no pair after the failed side was compared:"
    cat "$fake/out"
    exit 1
fi
echo "the pairs after a failed side start from the data the failed pair began with"
