#!/bin/sh
# The window answers keys as fast while another process holds the settings lock as when
# nobody does: on a screen of its own with a window manager, with data open, Ctrl+B (bold
# text, a setting saved after each press) is pressed in rounds with the lock free and held
# by another process (flock), in turn; each press's time until the grid shows it is taken.
# Prints the medians of both, and each press's time. A measurement, not a test: the test
# that the window does not wait is ProfileFile.TheWindowNeverWaitsForAnotherProgramsLock.
# Usage: scripts/measure-settings-key-latency.sh PROGRAM. Exits 77 without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures=""
failed_picture=settings-key-latency-failed.png
. "$(dirname "$0")/../tests/support/own-screen.sh"

folder="$work/home/.config/Dravelton"
# Another process (a sleep) holds the lock of the settings folder until it is ended; its
# id in $holder.
hold_lock() {
    (
        exec 9<"$folder"
        flock 9
        exec sleep 600
    ) &
    holder=$!
    pids="$holder $pids"
    lock_held() { ! flock -n "$folder" true; }
    until_true lock_held || fail "the lock of the settings folder was not taken"
}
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
    until_true changed || { echo "the grid did not change after Ctrl+B" >&2; return 1; }
    echo $(($(now_ms) - start))
}
# The value that a share ($1: 1/2 the median, 2/3) of the numbers read is no more than.
quantile() { sort -n | awk -v q="$1" '{ v[NR] = $1 } END { n = int(NR * q + 0.999); print v[n < 1 ? 1 : n] }'; }
# Bold set and taken back: the first press saves a change, the second none (the value is
# what the file holds again); a save that waits holds up one press of the two. A pair's
# time is its slower press.
press_pair() {
    first=$(press) || exit 1
    second=$(press) || exit 1
    echo "$first $second" >>"$work/presses-$1"
    echo $((first > second ? first : second)) >>"$work/$1"
}
xdotool windowactivate --sync "$main"
for round in 1 2 3; do
    for _ in 1 2 3; do press_pair free; done
    hold_lock
    for _ in 1 2 3; do press_pair held; done
    kill "$holder"
    wait "$holder" 2>/dev/null
done
echo "key latency, 9 pairs of presses each (load: $(cut -d' ' -f1-3 /proc/loadavg)), in ms:"
for lock in free held; do
    echo "lock $lock: median of the pairs $(quantile 0.5 <"$work/$lock"), of the presses $(tr ' ' '\n' <"$work/presses-$lock" | quantile 0.5); $(tr '\n' ',' <"$work/presses-$lock")"
done
free=$(quantile 0.5 <"$work/free")
held=$(quantile 0.5 <"$work/held")
echo "held - free: $((held - free)) ms"
