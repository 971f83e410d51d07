#!/usr/bin/env bash
# Installs what the program needs (scripts/deps.sh's build and program packages, none of
# the tests'), builds it (Release) and starts it on the given files.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
dravelton_install_deps program
dravelton_configure build Release
cmake --build build --target dravelton -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (DISPLAY is not set); start it from a desktop session, or under xvfb-run -a ./run.sh (package xvfb)" >&2
    exit 1
fi
exec ./build/dravelton "$@"
