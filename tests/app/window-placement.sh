#!/bin/sh
# The main window opens where the last run left it, on a screen of its own with a window
# manager: moved and sized, then closed through the window manager, it opens again with
# the same place and size; a place the screen does not have (a display no longer there)
# is brought inside the screen, its size kept. Left maximised, it starts maximised, and
# un-maximised it comes back to the place it had before; the close keeps that place.
# Usage: window-placement.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=window-placement-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

settings="$work/home/.config/Dravelton/Dravelton.ini"
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
close_program() {
    xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
    until_true ended || fail "the program did not end when its window was closed"
    wait "$program_pid" 2>/dev/null
}
start_program() {
    run_program
    main=$(window '^Dravelton$') || fail "the main window did not open"
    settled "$main"
    geometry "$main"
}

start_program
echo "first start: $WIDTH x $HEIGHT at $X,$Y"
xdotool windowmove --sync "$main" 150 60 windowsize --sync "$main" 1000 600
settled "$main"
geometry "$main"
left="$X $Y $WIDTH $HEIGHT"
echo "moved and sized: $WIDTH x $HEIGHT at $X,$Y"
close_program
awk '/^\[/ { last = ($0 == "[last]") } last' "$settings"

start_program
echo "started again: $WIDTH x $HEIGHT at $X,$Y"
[ "$X $Y $WIDTH $HEIGHT" = "$left" ] || fail "the window opened at $X $Y $WIDTH $HEIGHT, not where it was left ($left)"
shoot
keep window-placement-again.png
close_program

# Left on a display to the right that is gone.
sed -i '/^\[last\]/,/^\[/ s/^px=.*/px=3000/' "$settings"
start_program
echo "from a place beyond the screen: $WIDTH x $HEIGHT at $X,$Y"
[ "$WIDTH $HEIGHT" = "1000 600" ] || fail "the window lost its size: $WIDTH x $HEIGHT"
[ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] && [ $((Y + HEIGHT)) -le 768 ] ||
    fail "the window is not inside the screen: $WIDTH x $HEIGHT at $X,$Y"
shoot
keep window-placement-inside.png
close_program

# Left maximised: the place before it was maximised is kept for the un-maximise.
sed -i '/^\[last\]/,/^\[/ s/^px=.*/px=150/' "$settings"
sed -i '/^\[last\]/,/^\[/ s/^zoomed=.*/zoomed=1/' "$settings"
place_saved() { awk '/^\[/ { last = ($0 == "[last]") } last && /^(px|py|sx|sy)=/' "$settings"; }
saved_before=$(place_saved)
start_program
echo "started maximised: $WIDTH x $HEIGHT at $X,$Y"
[ "$WIDTH" -gt 1300 ] || fail "the window did not start maximised: $WIDTH x $HEIGHT at $X,$Y"
shoot
keep window-placement-maximised.png
# A double click on the title bar un-maximises it.
xdotool mousemove 600 $((Y - 8)) click --repeat 2 --delay 80 1
unmaximised() { geometry "$main"; [ "$WIDTH" -lt 1300 ]; }
until_true unmaximised || fail "the window did not un-maximise"
settled "$main"
geometry "$main"
echo "un-maximised: $WIDTH x $HEIGHT at $X,$Y"
shoot
keep window-placement-unmaximised.png
[ "$X $Y $WIDTH $HEIGHT" = "$left" ] || fail "un-maximised at $X $Y $WIDTH $HEIGHT, not where it was left ($left)"
close_program
[ "$(place_saved)" = "$saved_before" ] || fail "the close saved another place: $(place_saved), not $saved_before"
echo "the window kept its place and size, came back inside the screen, and kept its place through a maximised start"
