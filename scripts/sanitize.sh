#!/usr/bin/env bash
# Builds the core tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (the core library with them, no GUI) and runs them; any report of either
# fails the test that made it. Not run by CI: the sanitized build compiles the core and
# its tests again (ccache serves it after the first run).
#
#   scripts/sanitize.sh [JOBS] [ctest options...]
#
# JOBS (the compiles and the tests at once) defaults to the machine's cores; on a shared
# machine give fewer, e.g. `scripts/sanitize.sh 3`, or `scripts/sanitize.sh 3 -R KeySort`
# for some tests only. With 3 jobs on a busy 8-core machine the first build (~350 compiles,
# empty cache) took about 75 minutes and the 1,033 tests about 18; a sanitized test runs
# 2 to 12 seconds. Tests whose figures cannot hold under AddressSanitizer (resident memory)
# skip themselves there (tests/support/ResidentMemory.h).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
shift $(($# > 0 ? 1 : 0))

source scripts/deps.sh
dravelton_install_deps tests

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
dravelton_configure build-asan RelWithDebInfo -DDRAVELTON_GUI=OFF \
    "-DCMAKE_CXX_FLAGS=$sanitizers" "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers"
cmake --build build-asan --target dravelton_tests -j "$jobs"

# A leak, a bad access or undefined behaviour ends the test program with an error and the
# calls that led there.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build-asan
# The core program's tests only: their names have a dot (Suite.Case); the script checks
# of the same folder need programs this build does not make.
ctest -R '\.' -LE 'gui|office|network' --output-on-failure -j "$jobs" "$@"
