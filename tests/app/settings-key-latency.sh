#!/bin/sh
# The window answers keys as fast while another process holds the settings lock as when
# nobody does: on a screen of its own with a window manager, with data open, Ctrl+B (bold
# text, a setting saved after each press) is pressed in rounds with the lock free and held
# by another process (flock), in turn; each press's time until the grid shows it is taken.
# Prints the medians of both; fails when the median with the lock held is a second or more
# above the one without (a save that waits for the lock holds the window two seconds).
# Usage: settings-key-latency.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=settings-key-latency-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

folder="$work/home/.config/Dravelton"
numbered_rows 200 >"$work/data.csv"
run_program "$work/data.csv"
main=$(window '^data\.csv') || fail "the main window did not open"
xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1366 749
settled "$main"
grid() { import -window root -crop 1300x300+20+300 rgb:- 2>/dev/null | md5sum; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Presses Ctrl+B and prints the milliseconds until the grid has changed.
press() {
    before=$(grid)
    start=$(now_ms)
    xdotool key --clearmodifiers ctrl+b
    changed() { [ "$(grid)" != "$before" ]; }
    until_true changed || fail "the grid did not change after Ctrl+B"
    echo $(($(now_ms) - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
xdotool windowactivate --sync "$main"
: >"$work/free" && : >"$work/held"
for round in 1 2 3; do
    for _ in 1 2 3 4 5; do press >>"$work/free"; done
    flock "$folder" sleep 600 &
    holder=$!
    pids="$holder $pids"
    for _ in 1 2 3 4 5; do press >>"$work/held"; done
    kill "$holder"
    wait "$holder" 2>/dev/null
done
free=$(median <"$work/free")
held=$(median <"$work/held")
echo "key latency, median of 15 presses each: lock free $free ms, lock held $held ms (load: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "free: $(tr '\n' ' ' <"$work/free")"
echo "held: $(tr '\n' ' ' <"$work/held")"
[ $((held - free)) -lt 1000 ] || fail "the window waits while the lock is held: $held ms against $free ms"
