#!/usr/bin/env bash
# Installs what the program and the tests need (scripts/deps.sh's every package), builds
# everything and runs every test; the GUI tests run under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
dravelton_install_deps tests
dravelton_configure build Release
# A build folder configured before GoogleTest was installed has no tests yet.
[ -f build/tests/CTestTestfile.cmake ] || cmake -S . -B build >/dev/null
[ -f build/tests/CTestTestfile.cmake ] || { echo "test.sh: the tests are not configured (GoogleTest?)" >&2; exit 1; }
cmake --build build -j "$(nproc)"
cd build
xvfb-run -a ctest --output-on-failure -j "$(nproc)"
