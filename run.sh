#!/usr/bin/env bash
# Builds (Release) and starts Dravelton on the given files.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
dravelton_install_deps
dravelton_configure build Release
cmake --build build --target dravelton -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (DISPLAY is not set); start it from a desktop session, or under xvfb-run -a ./run.sh" >&2
    exit 1
fi
exec ./build/dravelton "$@"
