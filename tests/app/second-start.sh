#!/bin/sh
# A second start on the work folder of a running program, on a screen of its own with a
# window manager (openbox): its message 「既に起動しています」 stands above every window
# of the program, however the user moves among them, and the second start ends once the
# message is answered. First the second start after the first one's window is up, the
# user then going back to that window; then both started at once (`dravelton A.csv &
# dravelton B.csv &`), the window of whichever holds the folder opening after the other's
# message (second-start-*.png).
# Usage: second-start.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a screen
# of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=second-start-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

numbered_rows 30 >"$work/A.csv"
numbered_rows 40 >"$work/B.csv"

# The message of a start: a managed dialog with the program's name; prints its id.
start_message() {
    for id in $(stacking); do
        xprop -id "$id" WM_NAME 2>/dev/null | grep -q '"Dravelton"$' || continue
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
            { echo "$id"; return 0; }
    done
    return 1
}
# A main window: a managed normal window whose title names the file $1; prints its id.
main_window() {
    for id in $(stacking); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_NORMAL || continue
        xprop -id "$id" WM_NAME 2>/dev/null | grep -q "$1" && { echo "$id"; return 0; }
    done
    return 1
}
pid_of() { xprop -id "$1" _NET_WM_PID | sed 's/.* = //'; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }
# The message $1 stands above every other window on the screen, and its picture is
# what the screen shows where it stands ($2 names the case).
on_top() {
    settled "$1" || fail "$2: the message did not come to rest"
    top=$(stacking | tail -n 1)
    order=$(stacking | tr '\n' ' ')
    [ "$top" = "$1" ] || fail "$2: the message $1 stands under $top (bottom to top: $order)"
    shoot
    keep "second-start-$2.png"
    echo "$2: the message $1 stands on top (bottom to top: $order)"
}
# Answers the message $1 of the process $2 with its key: the process ends.
answer() {
    xdotool windowactivate --sync "$1" key --clearmodifiers Return
    until_true ended "$2" || fail "$3: the second start did not end once its message was answered"
    echo "$3: the second start ended once its message was answered"
}
# Clicks the title bar of the main window $main, as a user goes back to it.
click_title() {
    geometry "$main"
    xdotool mousemove $((X + WIDTH / 2)) $((Y - 8)) click 1
}
# Closes the main window $1 of the process $2, answering いいえ(N) where the close asks
# to save.
asked_or_ended() { ended "$1" || start_message >/dev/null; }
close_main() {
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
    until_true asked_or_ended "$2" || fail "$3: the first start neither asked nor ended at its close"
    if running "$2"; then
        question=$(start_message)
        settled "$question"
        xdotool windowactivate --sync "$question" key --clearmodifiers n
    fi
    until_true ended "$2" || fail "$3: the first start did not end at its close"
}

# The first start's window is up; the second start says so above it, and stays above it
# when the user clicks that window.
run_program "$work/A.csv"
first=$program_pid
until_true main_window 'A\.csv' >/dev/null || fail "after: the first start's window did not open"
main=$(main_window 'A\.csv')
settled "$main"
run_program "$work/B.csv"
second=$program_pid
until_true start_message >/dev/null || fail "after: the second start showed no message"
message=$(start_message)
[ "$(pid_of "$message")" = "$second" ] || fail "after: the message is not the second start's"
on_top "$message" after
click_title
screen_settled
on_top "$message" after-a-click-on-the-main-window
xdotool windowactivate "$main" 2>/dev/null
screen_settled
on_top "$message" after-the-main-window-is-activated
running "$first" || fail "after: the first start ended"
answer "$message" "$second" after
running "$first" || fail "after: the first start ended with the second's message"
close_main "$main" "$first" after

# Both at once: the message stands above the winner's window whichever opens first.
run_program "$work/A.csv"
a=$program_pid
run_program "$work/B.csv"
b=$program_pid
until_true start_message >/dev/null || fail "at once: neither start showed a message"
message=$(start_message)
loser=$(pid_of "$message")
if [ "$loser" = "$a" ]; then winner=$b winner_file='B\.csv'; else winner=$a winner_file='A\.csv'; fi
until_true main_window "$winner_file" >/dev/null || fail "at once: the winner's window did not open"
main=$(main_window "$winner_file")
settled "$main"
on_top "$message" at-once
click_title
screen_settled
on_top "$message" at-once-after-a-click
answer "$message" "$loser" at-once
close_main "$main" "$winner" at-once
