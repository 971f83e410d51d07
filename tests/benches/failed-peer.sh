#!/bin/sh
# A peer that fails its run (here a cat that finds no room) fails dravelton-bench with 4,
# naming the pair and the side, instead of ending with success and the pair unmeasured.
# Usage: failed-peer.sh DRAVELTON-BENCH
bench=$1
fake=$(mktemp -d) || exit 1
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\necho "cat: write error: No space left on device" >&2\nexit 1\n' > "$fake/cat"
chmod +x "$fake/cat"
# Ten records a file; no waiting for the system's dirty pages.
PATH="$fake:$PATH" "$bench" --dirty-limit 1000000 --runs 1 join-files 10 > "$fake/out" 2> "$fake/err"
status=$?
if [ "$status" -ne 4 ]; then
    echo "exit $status, not 4"
    cat "$fake/out" "$fake/err"
    exit 1
fi
if ! grep -q "^failed: one after another: cat (cat " "$fake/err"; then
    echo "the failed side is not named:"
    cat "$fake/err"
    exit 1
fi
echo "the failed peer is named and fails the bench"
