#!/bin/sh
# Windows as a user sees them: the program in Japanese (with the input method of a
# Japanese X session) on a 1366 x 768 screen of its own with a window manager, driven
# with the mouse and the keys.
# - The hit list: the term typed in the 語句1 box and 一覧表示 検索 pressed. The screen
#   must show the list's rows (their background and their texts), not what lay beneath
#   it, when it opens, across its whole width after a resize, and again after the window
#   manager hid it and showed it again.
# - The sort dialog: a key chosen from a header's menu widens its column. The header on
#   the screen must stay as it is when the window manager hides and shows the dialog
#   (painted afresh), in line with its columns.
# Usage: windows-on-screen.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=screen-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

# 200 records, every fifth with the term.
i=1
while [ "$i" -le 200 ]; do
    if [ $((i % 5)) -eq 0 ]; then city=keytown; else city=other; fi
    printf '%d,name%d,%s,100-%04d\r\n' "$i" "$i" "$city" "$i"
    i=$((i + 1))
done >"$work/data.csv"
run_program "$work/data.csv"

# The share of the pixels of a rectangle (W H X Y) in the hit rows' background colour.
cell_share() {
    convert "$work/shot.png" -crop "${1}x${2}+${3}+${4}" +repage -alpha off -fill red \
        -opaque 'rgb(255,254,227)' -fill black +opaque red -format '%[fx:mean.r]' info:
}
# The share of dark pixels (the texts) of a rectangle.
dark_share() {
    convert "$work/shot.png" -crop "${1}x${2}+${3}+${4}" +repage -alpha off -colorspace gray \
        -threshold 50% -negate -format '%[fx:mean]' info:
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
# Measures the value column of the rows (below the group's caption, right of the numbers)
# of the list's client area; succeeds once they are all on the screen.
measure_rows() {
    geometry "$list"
    x=$((X + 60)) y=$((Y + 40)) w=$((WIDTH - 70)) h=$((HEIGHT - 50))
    shoot
    cells=$(cell_share "$w" "$h" "$x" "$y")
    dark=$(dark_share "$w" "$h" "$x" "$y")
    right=$(cell_share $((w / 2)) "$h" $((x + w / 2)) "$y")
    at_least "$cells" 0.5 && at_least "$dark" 0.01 && at_least "$right" 0.5
}
# Waits for the rows on the screen, then checks them; $1 says when.
check_rows() {
    until_true measure_rows
    keep "hitlist-$1.png"
    echo "$1: ${WIDTH}x${HEIGHT} at $X,$Y: rows' background $cells, texts $dark, right half $right"
    at_least "$cells" 0.5 || fail "$1: the rows' background is not on the screen"
    at_least "$dark" 0.01 || fail "$1: the hits' texts are not on the screen"
    at_least "$right" 0.5 || fail "$1: the rows do not reach the right edge"
}

main=$(window '^data\.csv') || fail "the main window did not open"
# The window as a maximised one: the ribbon's search group in sight.
xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1366 749
settled "$main"
# Term 1 typed in its box, as the user does: the box keeps the keys (and the input
# method its window) while the list opens.
box_x=1080 box_y=88 list_x=1223 list_y=131
shoot
before=$(convert "$work/shot.png" -crop 80x24+1045+76 +repage -format '%#' info:)
box_changed() {
    shoot
    after=$(convert "$work/shot.png" -crop 80x24+1045+76 +repage -format '%#' info:)
    [ "$before" != "$after" ]
}
xdotool mousemove "$box_x" "$box_y" click 1
xdotool type --delay 100 key
until_true box_changed || fail "typing changed nothing at $box_x,$box_y: is the 語句1 box still there?"
settled "$main"
xdotool mousemove "$list_x" "$list_y" click 1
list=$(window '^検索結果一覧') || fail "no hit list after a click at $list_x,$list_y: is 一覧表示 検索 still there?"
check_rows opened

xdotool windowsize --sync "$list" 700 560
check_rows widened

xdotool windowminimize --sync "$list"
until_true window_gone "$list" || fail "the hit list did not leave the screen when minimised"
xdotool windowactivate --sync "$list" 2>/dev/null
check_rows shown-again
echo "the hit list is on the screen"
xdotool mousemove "$list_x" "$list_y" click 1 # hides the list
until_true window_gone "$list" || fail "the hit list stayed after its button was clicked again"
settled "$main"

# The sort dialog from the レコード page, for all records.
sort_dialog
geometry "$sort"
# The header of the sample list, and its first column (the record numbers).
watch_sort_header
import -window root rgb:- >"$work/before-menu.rgb" 2>/dev/null
xdotool mousemove $((X + 24)) $((Y + 118)) click 1
until_true screen_changed_from "$work/before-menu.rgb" || fail "no menu after a click on the header at $((X + 24)),$((Y + 118))"
screen_settled
xdotool key 1 # 第1ソートキー(&1)
until_true header_changed || fail "no key was set from the menu of the header at $((X + 24)),$((Y + 118))"
settled "$sort"
shoot
keep "sort-key.png"
convert "$work/shot.png" -crop "$header" +repage "$work/header-shown.png"
xdotool windowminimize --sync "$sort"
until_true window_gone "$sort" || fail "the sort dialog did not leave the screen when minimised"
xdotool windowactivate --sync "$sort" 2>/dev/null
settled "$sort"
shoot
keep "sort-key-shown-again.png"
convert "$work/shot.png" -crop "$header" +repage "$work/header-fresh.png"
differ=$(differing "$work/header-shown.png" "$work/header-fresh.png")
echo "sort header: $differ pixels differ from the header painted afresh"
[ "$differ" = 0 ] || fail "the sort dialog's header is out of line with its columns"
echo "the sort dialog's header is in line"
