#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs one of them, or each
# of them in turn.
#
#   scripts/fuzz.sh [SECONDS] [TARGET|all] [libFuzzer options...]
#
# SECONDS defaults to 300 (a target), TARGET to fuzz_open. The targets: fuzz_open (the
# open pipeline), fuzz_sidefiles (settings, pair and other files), fuzz_formula,
# fuzz_fixed, fuzz_workbook (the check and the proof of workbook packages), fuzz_xls (binary
# workbooks of records the fuzzer chooses, checked and read by the program itself), fuzz_zip (the
# zip package reader alone), fuzz_xml (the XML reader and the package map alone),
# fuzz_filekind (what a file is by its bytes: kinds, compound files), fuzz_textdecode
# (a text's character set: the decision and the decoding), fuzz_pagetables (a web page's
# tables as a spreadsheet places them), fuzz_mimepage (a single-file web page: its header
# block and its page part), fuzz_sheetsplit (a sheet read in pieces against its reading
# whole), fuzz_suitecsv (the reader of the suite's CSV files and the UTF-8 to CP932
# conversion), fuzz_numfmt (a workbook's number format code and a value through it).
# One process on one core. The targets and the core library
# are built with
# AddressSanitizer and UndefinedBehaviorSanitizer (tests/fuzz/CMakeLists.txt); undefined
# behaviour stops the run like a crash. The seeds of tests/fuzz/corpus are copied into
# build-fuzz/corpus/TARGET, where new inputs collect; plus those of
# tests/fuzz/corpus/TARGET/ when it has its own; crashing inputs go to
# build-fuzz/artifacts/. Installs clang and the libFuzzer runtime from Debian when they
# are missing (as root). `all` runs every target tests/fuzz/CMakeLists.txt declares. CI
# runs none: its build compiles each target with a plain entry point instead.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
target=${2:-fuzz_open}
shift $(($# > 2 ? 2 : $#))

source scripts/deps.sh
dravelton_install_deps tests

apt_install() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install $*" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "$@"
}

command -v clang++ >/dev/null || apt_install clang

# libFuzzer ships apart from the compiler (libclang-rt-N-dev) on recent Debian.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    major=$(clang++ -dumpversion | cut -d. -f1)
    apt_install "libclang-rt-$major-dev"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f build-fuzz/build.ninja ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDRAVELTON_GUI=OFF -DDRAVELTON_FUZZ=ON "${launcher[@]}"
fi
targets=("$target")
if [ "$target" = all ]; then
    mapfile -t targets < <(sed -n 's/^dravelton_fuzz_target(\([A-Za-z0-9_]*\) .*/\1/p' tests/fuzz/CMakeLists.txt)
    [ ${#targets[@]} -gt 0 ] || { echo "tests/fuzz/CMakeLists.txt declares no target" >&2; exit 1; }
fi
cmake --build build-fuzz --target "${targets[@]}" -j 2

# Where undefined behaviour was found, with the calls that led there.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
for t in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$t
    mkdir -p "$corpus" build-fuzz/artifacts
    cp -n tests/fuzz/corpus/* "$corpus"/ 2>/dev/null || true
    # A target with seeds of its own keeps them in tests/fuzz/corpus/TARGET/.
    [ -d "tests/fuzz/corpus/$t" ] && cp -n "tests/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
    echo "== $t, $seconds s"
    "build-fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=build-fuzz/artifacts/ "$@" "$corpus"
done
