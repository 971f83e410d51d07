#!/bin/sh
# A ribbon panel folded for want of room, on a screen of its own with a window manager
# (openbox), driven with the mouse and the keys: a click on it opens its popup with its
# buttons; the popup must close once a command is chosen in it (a button, or an item of a
# button's menu), also when the command opens no window, on Escape, on a click elsewhere
# and when the window changes size, lie within the screen, and the panel must show its
# buttons once the window has room for them (maximised, or resized otherwise), whichever
# way the popup closed and whichever page the panel is on. A processing opened from a
# popup that shows a notice as its dialog opens (CSV to XML) has the notice centred over
# the dialog, and the dialog over the main window, also after other dialogs were closed.
# Usage: ribbon-popup.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=ribbon-popup-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

numbered_rows 20 >"$work/data.csv"
run_program "$work/data.csv"

main=$(window '^data\.csv') || fail "the main window did not open"
settled "$main"

# Waits for the popup $1 to be open ($2 = open) or closed ($2 = closed).
wait_popup() { until_true popup_is "$1" "$2"; }
resize() {
    xdotool windowsize --sync "$main" "$1" "$2"
    settled "$main"
}
# The share of dark pixels (labels and pictures) where the panel's buttons stand once it
# is whole: the left of the page, below the panel's name.
buttons_share() {
    geometry "$main"
    shoot
    convert "$work/shot.png" -crop "400x60+$((X + 5))+$((Y + 55))" +repage -alpha off -colorspace gray \
        -threshold 50% -negate -format '%[fx:mean]' info:
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
buttons_shown() {
    share=$(buttons_share)
    at_least "$share" 0.01
}
# Waits for the buttons of the whole panel; $1 names the case.
check_buttons() {
    until_true buttons_shown
    keep "ribbon-popup-$1.png"
    geometry "$main"
    echo "$1: window ${WIDTH}x${HEIGHT}, dark share where the buttons stand: $share"
    at_least "$share" 0.01 || fail "$1: the panel is whole but shows none of its buttons"
}

# Opens the popup of the panel named $2 on the page whose tab is at $1 (x of the tab),
# the panel at $3 (x, the page's first panel without it): the panel must be folded at the
# window's size.
open_popup() {
    click_at "$1" 12
    settled "$main"
    click_at "${3:-30}" 70
    wait_popup "$2" open || fail "no popup after a click on the panel $2: is it folded at this size?"
    settled "$(popup "$2")"
}

# Clicks at X Y ($2 $3) of the open popup of the panel $1.
popup_click() {
    geometry "$(popup "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
# Waits for the main window's title to match $1.
title_is() { xdotool getwindowname "$main" 2>/dev/null | grep -q "$1"; }
wait_title() { until_true title_is "$1"; }
# Chooses the button at X Y ($2 $3) of the folded ファイル panel's popup; $1 names it.
choose_file_command() {
    open_popup 83 ファイル
    popup_click ファイル "$2" "$3"
    wait_popup ファイル closed || fail "$1 left the popup open"
    echo "$1: the popup closed"
}
# X Y of the centre of window $1.
centre() {
    geometry "$1"
    echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}
# Whether two centres ($1 and $2, "X Y") lie within 30 pixels of each other.
near() { echo "$1 $2" | awk '{ dx = $1 - $3; dy = $2 - $4; exit !(dx * dx + dy * dy <= 900) }'; }
# Whether the CSV to XML dialog and its notice are on the screen ($dialog, $notice).
dialog_and_notice() {
    dialog=$(xdotool search --onlyvisible --name '処理 29' 2>/dev/null | head -n 1)
    notice=$(xdotool search --onlyvisible --name '^Dravelton$' 2>/dev/null | grep -vx "$main" | head -n 1)
    [ -n "$dialog" ] && [ -n "$notice" ]
}
# CSV to XML from the folded panel ファイル単位の処理: its dialog shows a notice as it
# opens; both are checked, then closed. $1 names the case.
check_xml_notice() {
    open_popup 83 ファイル単位の処理 431
    popup_click ファイル単位の処理 488 50
    until_true dialog_and_notice || fail "$1: no dialog with its notice after CSV to XML"
    settled "$dialog"
    settled "$notice"
    shoot
    keep "ribbon-popup-$1.png"
    at_notice=$(centre "$notice") at_dialog=$(centre "$dialog") at_main=$(centre "$main")
    echo "$1: centres: notice $at_notice, dialog $at_dialog, main window $at_main"
    near "$at_notice" "$at_dialog" || fail "$1: the notice is not over its dialog"
    near "$at_dialog" "$at_main" || fail "$1: the dialog is not over the main window"
    xdotool windowactivate --sync "$notice" key Return
    until_true window_gone "$notice" || fail "$1: the notice stayed after Return"
    xdotool windowactivate --sync "$dialog" key Escape
    until_true gone '処理 29' || fail "$1: the dialog stayed after Escape"
    settled "$main"
}

# At the window's first size: a command without a window, the close of the data, a recent
# file chosen from its button's menu; then CSV to XML twice (the second time after the
# first dialog and its notice were closed).
choose_file_command 上書き保存 216 50
choose_file_command 閉じる 384 50
wait_title '^Dravelton$' || fail "閉じる did not close the data"
open_popup 83 ファイル
import -window root rgb:- >"$work/before-menu.rgb" 2>/dev/null
popup_click ファイル 113 45
until_true screen_changed_from "$work/before-menu.rgb" || fail "no menu after a click on the recent files' button"
screen_settled
xdotool key Down Return
wait_popup ファイル closed || fail "a recent file chosen from the menu left the popup open"
wait_title '^data\.csv' || fail "the recent file chosen from the menu did not open"
echo "recent file: the popup closed"
settled "$main"
check_xml_notice xml-first
check_xml_notice xml-again

# Whether the main window is no longer $1 wide.
width_is_not() {
    geometry "$main"
    [ "$WIDTH" != "$1" ]
}
# Each case: the page's tab (x), the panel, the window's size while the panel is folded,
# how the popup closes and how the window gets the room.
run_case() {
    name=$1 tab=$2 panel=$3 folded_w=$4 folded_h=$5 close=$6 grow=$7
    resize "$folded_w" "$folded_h"
    open_popup "$tab" "$panel"
    id=$(popup "$panel")
    geometry "$id"
    echo "$name: popup ${WIDTH}x${HEIGHT} at $X,$Y"
    [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] || fail "$name: the popup runs off the screen (${WIDTH} wide at $X)"
    case $close in
    escape)
        xdotool key Escape
        wait_popup "$panel" closed || fail "$name: Escape left the popup open"
        ;;
    click)
        click_at 600 400
        wait_popup "$panel" closed || fail "$name: a click on the grid left the popup open"
        ;;
    open) # a click in the popup's own name: it takes the focus and stays open
        geometry "$id"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + 8)) click 1
        screen_settled
        [ -n "$(popup "$panel")" ] || fail "$name: a click in the popup closed it"
        ;;
    esac
    case $grow in
    maximise) # a double click on the title bar
        geometry "$main"
        width=$WIDTH
        xdotool mousemove $((X + WIDTH / 2)) $((Y - 8)) click --repeat 2 --delay 80 1
        until_true width_is_not "$width" || fail "$name: a double click on the title bar left the size"
        settled "$main"
        ;;
    *) resize ${grow%x*} ${grow#*x} ;;
    esac
    wait_popup "$panel" closed || fail "$name: the popup stayed open when the window changed size"
    check_buttons "$name"
    # Back to the size the window had.
    if [ "$grow" = maximise ]; then
        geometry "$main"
        width=$WIDTH
        xdotool mousemove $((X + WIDTH / 2)) $((Y - 8)) click --repeat 2 --delay 80 1
        until_true width_is_not "$width" || fail "$name: a double click on the title bar left the size"
    fi
    settled "$main"
}

# The window's size at the start on this screen is 1198 x 743.
#        name            tab panel              folded at closed grown to
run_case escape-maximise 83  ファイル           1198 743  escape maximise
run_case click-resize    83  ファイル           1198 743  click  1366x740
run_case open-resize     83  ファイル           1198 743  open   1366x740
run_case other-page      206 レコード単位の処理 900 600   escape 1198x743
echo "the folded panels' popups close, and the panels show their buttons with room"
