#!/bin/sh
# A file named on the command line, as a file opened from the desktop arrives, on a
# screen of its own with a window manager (openbox): the questions its open asks (TAB
# as the delimiter, then the delimiter chosen) each stand above the main window, are
# active and are transient for it; answered with their keys, the data load and the grid
# is painted where the questions stood.
# Usage: command-line-questions.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools
# of a screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=command-line-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

i=1
while [ "$i" -le 50 ]; do
    printf '%d\tname%d\ttown\r\n' "$i" "$i"
    i=$((i + 1))
done >"$work/data.tsv"
run_program "$work/data.tsv"

# The managed windows, bottom to top, as decimal ids.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//' | tr ',' '\n' | while read -r id; do
        [ -n "$id" ] && printf '%d\n' "$id"
    done
}
# A managed window transient for another, once the window manager has stood it; prints its id.
question() {
    for _ in $(seq 120); do
        for id in $(stacking); do
            [ "$id" = "$main" ] && continue
            xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$id"; return 0; }
        done
        sleep 0.5
    done
    return 1
}
# Checks the question $1 ($2 names it): above the main window, active, transient for it.
check_question() {
    sleep 1
    shoot
    keep "command-line-$2.png"
    order=$(stacking | tr '\n' ' ')
    echo "$2: question $1, main window $main, stacking (bottom to top) $order"
    above=$(stacking | awk -v q="$1" -v m="$main" '$0 == m { seenMain = 1 } $0 == q { print (seenMain ? "yes" : "no") }')
    [ "$above" = yes ] || fail "$2: the question stands under the main window ($order)"
    active=$(xdotool getactivewindow 2>/dev/null)
    [ "$active" = "$1" ] || fail "$2: the active window is $active, not the question"
    owner=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# *//p')
    [ "$(printf '%d' "$owner")" = "$main" ] || fail "$2: the question is transient for $owner, not the main window"
    # Where it stands, as it looks there, for the check after the load.
    geometry "$1"
    question_rect="${WIDTH}x${HEIGHT}+${X}+${Y}"
    convert "$work/shot.png" -crop "$question_rect" +repage "$work/$2.png"
}

# The main window: the managed window that is transient for none.
main=""
for _ in $(seq 120); do
    for id in $(stacking); do
        xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' || { main="$id"; break; }
    done
    [ -n "$main" ] && break
    sleep 0.5
done
[ -n "$main" ] || fail "the main window did not open"
tab=$(question) || fail "no question about the TAB came"
check_question "$tab" tab-question
xdotool key y # はい(Y): TAB is the delimiter
sleep 1
shown=$(question) || fail "no question about showing the delimiter came"
[ "$shown" != "$tab" ] || fail "the TAB question did not go"
check_question "$shown" delimiter-question
xdotool key y
for _ in $(seq 60); do
    xdotool search --onlyvisible --name 'data\.tsv' >/dev/null 2>&1 && break
    sleep 0.5
done
xdotool search --onlyvisible --name 'data\.tsv' >/dev/null 2>&1 || fail "the data did not load"
sleep 2
shoot
keep "command-line-loaded.png"
# The grid is painted where the last question stood, not the question's picture.
convert "$work/shot.png" -crop "$question_rect" +repage "$work/after.png"
left=$(differing "$work/delimiter-question.png" "$work/after.png")
echo "pixels that differ from the question where it stood: $left"
[ "$left" != 0 ] || fail "the last question's picture stayed on the main window after the load"
echo "both questions stood above the main window; the data loaded and show"
