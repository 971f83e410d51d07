#!/bin/sh
# Runs a test program on a display server of its own (Xvfb, no window manager), so that
# no other test running at the same time moves its focus, takes its clipboard or
# receives the keys and clicks it sends: those belong to a display, not to a process.
# Usage: own-display.sh [--size WIDTHxHEIGHT] PROGRAM [ARGUMENTS...]; exits with the
# program's status, or 1 when the server does not start. Without Xvfb the program runs
# on the display it was given.
size=1280x1024
if [ "${1:-}" = --size ]; then
    size="$2"
    shift 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed: running on DISPLAY=${DISPLAY:-}" >&2
    exec "$@"
fi
own_screen_start_only=1
. "$(dirname "$0")/own-screen.sh"
folder=$(mktemp -d) || exit 1
pids=""
trap 'for pid in $pids; do kill "$pid" 2>/dev/null; done; rm -rf "$folder"' EXIT
trap 'exit 143' TERM INT
start_display "$size" "$folder" || exit 1
"$@"
