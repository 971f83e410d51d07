#!/bin/sh
# Settings that cannot be saved when the program closes, on a screen of its own with a
# window manager, in Japanese: the settings file made read-only while the program runs, or
# its folder's lock held by another process (flock) past the close. The window is moved
# (a change of the settings) and closed: the program says that this run's changes were not
# saved, in a message of its own after the main window has gone, and ends with status 0
# once it is answered; the settings file keeps its bytes. So does a file at the most lines
# the program reads, which the close would take past them. A file read-only before the
# start is told at the start (settings-not-saved-*.png).
# Usage: settings-not-saved.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=settings-not-saved-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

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
settings="$folder/Dravelton.ini"
mkdir -p "$folder"
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
# The program's message: a window with the program's name.
message() { xdotool search --onlyvisible --name '^Dravelton$' 2>/dev/null | head -n 1; }
message_shown() { [ -n "$(message)" ]; }
# The settings a run leaves, which the next run starts from and changes nothing in until
# its window is moved.
printf '[last]\npx=100\npy=50\nsx=900\nsy=600\n' >"$settings"
run_program
main=$(window '^Dravelton$') || fail "the main window did not open"
settled "$main"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
until_true ended || fail "the first run did not end"
wait "$program_pid" || fail "the first run ended with status $?"
cp "$settings" "$work/left.ini"
# Starts the program over those settings; $main is its window.
start() {
    cp "$work/left.ini" "$settings"
    chmod 600 "$settings"
    cp "$settings" "$work/before.ini"
    run_program
    main=$(window '^Dravelton$') || fail "the main window did not open"
    settled "$main"
}
# Moves the window (its place is saved at the close) and closes it; the message of the
# failed save must follow the main window, and the program end with 0 once it is answered.
move_close_and_answer() {
    xdotool windowmove --sync "$main" 200 90
    settled "$main"
    xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
    until_true window_gone "$main" || fail "$1: the main window did not close"
    until_true message_shown || { ended && wait "$program_pid"; fail "$1: no message (the program ended with $?)"; }
    warning=$(message)
    settled "$warning"
    shoot
    keep "settings-not-saved-$1.png"
    ended && fail "$1: the program ended under its message"
    xdotool windowactivate --sync "$warning" key --clearmodifiers Return
    until_true ended || fail "$1: the program did not end once its message was answered"
    wait "$program_pid"
    status=$?
    [ "$status" = 0 ] || fail "$1: the program ended with status $status"
    cmp -s "$settings" "$work/before.ini" || fail "$1: the settings file changed"
    echo "$1: the message after the close, status 0, the settings file kept"
}

# Made read-only while the program runs.
start
chmod 444 "$settings"
move_close_and_answer read-only

# The lock of the settings folder held by another process past the close.
start
hold_lock
move_close_and_answer lock-held
kill "$holder"
wait "$holder" 2>/dev/null

# A window of the program's that stands over another (a message at the start).
transient_named() {
    for id in $(xdotool search --onlyvisible --name '^Dravelton$' 2>/dev/null); do
        xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$id"; return 0; }
    done
    return 1
}
# A settings file of the most lines the program reads (20000), without the window's place:
# the close would write it past that, so it writes nothing and says so, and the next start
# reads the file as before (no message at the start) and says so again at its close.
at_the_limit() {
    grep -v '^p[xy]=' "$work/left.ini" >"$settings"
    echo '[padding]' >>"$settings"
    n=$(wc -l <"$settings")
    awk -v from="$n" 'BEGIN { for (i = from + 1; i <= 20000; ++i) print "v" i "=1" }' >>"$settings"
    [ "$(wc -l <"$settings")" = 20000 ] || fail "at the limit: the settings file is not 20000 lines"
    chmod 600 "$settings"
    cp "$settings" "$work/before.ini"
}
at_the_limit
run_program
main=$(window '^Dravelton$') || fail "at the limit: the main window did not open"
settled "$main"
move_close_and_answer at-the-limit
run_program
main=$(window '^Dravelton$') || fail "at the limit: no main window at the next start"
settled "$main"
sleep 2 # the time a message at the start takes to follow the main window
[ -z "$(transient_named)" ] || fail "at the limit: the next start refused the settings file"
move_close_and_answer at-the-limit-again

# Read-only before the start: told at the start, over the main window, not again at the end.
cp "$work/left.ini" "$settings"
chmod 444 "$settings"
cp "$settings" "$work/before.ini"
run_program
until_true transient_named >/dev/null || fail "a read-only settings file is not told at the start"
told=$(transient_named)
settled "$told"
shoot
keep settings-not-saved-read-only-at-start.png
xdotool windowactivate --sync "$told" key --clearmodifiers Return
until_true window_gone "$told" || fail "the message at the start did not close"
main=$(window '^Dravelton$') || fail "no main window after the message"
settled "$main"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
until_true ended || fail "the program did not end at the close after the message at the start"
wait "$program_pid"
status=$?
[ "$status" = 0 ] || fail "read-only at the start: the program ended with status $status"
cmp -s "$settings" "$work/before.ini" || fail "read-only at the start: the settings file changed"
echo "read-only at the start: told once, status 0, the settings file kept"
