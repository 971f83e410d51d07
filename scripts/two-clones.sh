#!/usr/bin/env bash
# Builds two fresh clones of this one's HEAD at the same time, beside it, and counts the
# compiles that did not come from the compiler cache. With the cache filled by this
# clone's own build, both must take every compile from it: a miss means that one clone's
# build made the other's outputs look stale (the precompiled header above all).
# Usage: scripts/two-clones.sh [JOBS]   (JOBS per clone, 4 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}
command -v ccache >/dev/null || {
    echo "two-clones.sh: ccache is not installed" >&2
    exit 1
}
parent=$(dirname "$PWD")
work=$(mktemp -d "$parent/two-clones.XXXXXX")
trap 'rm -rf "$work"' EXIT
pids=()
for c in a b; do
    git clone -q . "$work/$c"
    (
        cd "$work/$c"
        source scripts/deps.sh
        dravelton_configure build Release >/dev/null
        CCACHE_STATSLOG=$work/$c.stats cmake --build build -j "$jobs" >"$work/$c.log" 2>&1
    ) &
    pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
misses=0
for c in a b; do
    compiles=$(grep -c 'Building CXX' "$work/$c.log" || true)
    hits=$(grep -c '^direct_cache_hit$\|^preprocessed_cache_hit$' "$work/$c.stats" || true)
    echo "clone $c: $compiles compiles, $hits from the cache"
    misses=$((misses + compiles - hits))
done
[ "$status" = 0 ] || {
    echo "two-clones.sh: a build failed (logs in $work)" >&2
    trap - EXIT
    exit 1
}
echo "misses: $misses"
[ "$misses" = 0 ]
