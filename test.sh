#!/usr/bin/env bash
# Builds everything and runs every test; the GUI tests run under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
dravelton_install_deps
dravelton_configure build Release
cmake --build build -j "$(nproc)"
cd build
xvfb-run -a ctest --output-on-failure -j "$(nproc)"
