#!/bin/sh
# On an 800 x 600 screen, with a window manager (openbox): the popup of each folded
# processing panel lies within the screen, every button's name whole (a bar too wide for
# the screen in every layout shows its buttons in rows, one bar below the other); a
# command chosen in such a popup runs and closes it, as do Escape and a second click on
# the folded panel.
# Usage: small-screen.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a screen
# of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=small-screen-failed.png
screen_size=800x600
. "$(dirname "$0")/../support/own-screen.sh"

numbered_rows 20 >"$work/data.csv"
run_program "$work/data.csv"
main=$(window '^data\.csv') || fail "the main window did not open"
settled "$main"

# Opens the popup of the panel $2 (at x $3 of its page) on the page whose tab is at x $1.
open_popup() {
    click_at "$1" 12
    settled "$main"
    click_at "$3" 70
    until_true popup_is "$2" open || fail "no popup after a click on the panel $2: is it folded at 800 pixels?"
    settled "$(popup "$2")"
}
# The popup of the panel $2 (page tab at $1, panel at $3) within the screen; its picture
# kept as small-screen-$4.png; Escape closes it.
check_popup() {
    open_popup "$1" "$2" "$3"
    geometry "$(popup "$2")"
    shoot
    keep "small-screen-$4.png"
    echo "$2: popup ${WIDTH}x${HEIGHT} at $X,$Y"
    [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 800 ] && [ $((Y + HEIGHT)) -le 600 ] ||
        fail "$2: the popup runs off the 800 x 600 screen (${WIDTH}x${HEIGHT} at $X,$Y)"
    xdotool key Escape
    until_true popup_is "$2" closed || fail "$2: Escape left the popup open"
}

#              tab panel                x   picture
check_popup    83  ファイル             30  file
check_popup    83  ファイル単位の処理   431 file-processings
check_popup    206 レコード単位の処理   30  record
check_popup    281 フィールド単位の処理 30  field
check_popup    479 ファイル内容         30  external

# A second click on the folded panel closes its popup.
open_popup 206 レコード単位の処理 30
click_at 30 70
until_true popup_is レコード単位の処理 closed || fail "a second click on the folded panel left its popup open"
settled "$main"

# The sort, the first button of the record popup: its question of the target comes and
# the popup closes.
open_popup 206 レコード単位の処理 30
geometry "$(popup レコード単位の処理)"
xdotool mousemove $((X + 40)) $((Y + 31)) click 1
until_true popup_is レコード単位の処理 closed || fail "the sort chosen in the popup left it open"
question=$(window '^Dravelton$') || fail "no question of the target after the sort chosen in the popup"
settled "$question"
xdotool windowactivate --sync "$question" key n
until_true window_gone "$question" || fail "the question stayed after No"
echo "the folded panels' popups lie within the 800 x 600 screen"
