#!/bin/sh
# A file opened at the start, on a screen of its own with a window manager (openbox):
# named on the command line, as a file opened from the desktop arrives, and the most
# recent file when the settings ask for it. The questions its open asks (TAB as the
# delimiter, then the delimiter chosen) each stand above the main window, are active
# and are transient for it; answered with their keys, the data load and the grid is
# painted where the questions stood.
# Usage: start-questions.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools
# of a screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=start-questions-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

i=1
while [ "$i" -le 50 ]; do
    printf '%d\tname%d\ttown\r\n' "$i" "$i"
    i=$((i + 1))
done >"$work/data.tsv"

# A managed window transient for another, other than $1, once the window manager has
# stood it; prints its id.
transient_other_than() {
    for id in $(stacking); do
        [ "$id" = "${1:-}" ] && continue
        xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$id"; return 0; }
    done
    return 1
}
question() {
    until_true transient_other_than "${1:-}" >/dev/null || return 1
    transient_other_than "${1:-}"
}
# Checks the question $1 ($2 names it): transient for the main window (a managed
# normal window, transient for none), above it and active.
check_question() {
    settled "$1"
    shoot
    keep "$case-$2.png"
    main=$(printf '%d' "$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# *//p')")
    xprop -id "$main" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_NORMAL ||
        fail "$2: the question is transient for $main, not for the main window"
    ! xprop -id "$main" WM_TRANSIENT_FOR | grep -q 'window id' ||
        fail "$2: the question is transient for $main, itself transient"
    order=$(stacking | tr '\n' ' ')
    echo "$2: question $1, main window $main, stacking (bottom to top) $order"
    above=$(stacking | awk -v q="$1" -v m="$main" '$0 == m { seenMain = 1 } $0 == q { print (seenMain ? "yes" : "no") }')
    [ "$above" = yes ] || fail "$2: the question stands under the main window ($order)"
    active=$(xdotool getactivewindow 2>/dev/null)
    [ "$active" = "$1" ] || fail "$2: the active window is $active, not the question"
    # Where it stands, as it looks there, for the check after the load.
    geometry "$1"
    question_rect="${WIDTH}x${HEIGHT}+${X}+${Y}"
    convert "$work/shot.png" -crop "$question_rect" +repage "$work/$2.png"
}

# Starts the program (with the arguments after $1, which names the case) and checks
# the questions of the start's open and the data after them.
opens_with_questions() {
    case=$1
    shift
    run_program "$@"
    tab=$(question) || fail "no question about the TAB came"
    check_question "$tab" tab-question
    xdotool key y # はい(Y): TAB is the delimiter
    delimiter=$(question "$tab") || fail "no question about showing the delimiter came"
    check_question "$delimiter" delimiter-question
    xdotool key y
    until_true shown 'data\.tsv' || fail "the data did not load"
    settled "$main"
    shoot
    keep "$case-loaded.png"
    # The grid is painted where the last question stood, not the question's picture.
    convert "$work/shot.png" -crop "$question_rect" +repage "$work/after.png"
    left=$(differing "$work/delimiter-question.png" "$work/after.png")
    echo "pixels that differ from the question where it stood: $left"
    [ "$left" != 0 ] || fail "the last question's picture stayed on the main window after the load"
    echo "$case: both questions stood above the main window; the data loaded and show"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
}

opens_with_questions command-line "$work/data.tsv"
# The most recent file, opened at the start without a command line.
printf '[SYS]\nFirstOpen=1\n[Recent File List]\nFile1=%s\n' "$work/data.tsv" \
    >"$work/home/.config/Dravelton/Dravelton.ini"
opens_with_questions recent-file
