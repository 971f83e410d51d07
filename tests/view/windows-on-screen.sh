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
# Usage: windows-on-screen.sh PROGRAM [PICTURE_FOLDER]. Exits 77 (skipped) without
# Xvfb, openbox, xdotool, ImageMagick or the ja_JP.UTF-8 locale.
program="$1"
pictures="${2:-}"
for tool in Xvfb openbox xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$' || { echo "skipped: no ja_JP.UTF-8 locale"; exit 77; }

work=$(mktemp -d) || exit 1
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    [ -n "$pictures" ] && cp "$work/shot.png" "$pictures/screen-failed.png" 2>/dev/null
    exit 1
}

# A screen of its own: Xvfb writes the display number it took.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids="$!"
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
openbox >"$work/openbox.log" 2>&1 &
pids="$! $pids"

# 200 records, every fifth with the term; the program with a settings folder of its own.
mkdir -p "$work/home" "$work/tmp"
i=1
while [ "$i" -le 200 ]; do
    if [ $((i % 5)) -eq 0 ]; then city=keytown; else city=other; fi
    printf '%d,name%d,%s,100-%04d\r\n' "$i" "$i" "$city" "$i"
    i=$((i + 1))
done >"$work/data.csv"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp" \
    LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$program" "$work/data.csv" >"$work/program.log" 2>&1 &
pids="$! $pids"

# Waits up to 60 s for a top-level window whose title matches; prints its id.
window() {
    for _ in $(seq 120); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.5
    done
    return 1
}
shoot() { import -window root "$work/shot.png"; }
# X, Y, WIDTH and HEIGHT of a window's client area on the screen.
geometry() {
    info=$(xwininfo -id "$1")
    X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    WIDTH=$(echo "$info" | sed -n 's/^ *Width: *//p')
    HEIGHT=$(echo "$info" | sed -n 's/^ *Height: *//p')
}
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
# Checks the value column of the rows (below the group's caption, right of the numbers)
# of the list's client area; $1 says when.
check_rows() {
    geometry "$list"
    x=$((X + 60)) y=$((Y + 40)) w=$((WIDTH - 70)) h=$((HEIGHT - 50))
    shoot
    [ -n "$pictures" ] && cp "$work/shot.png" "$pictures/hitlist-$1.png"
    cells=$(cell_share "$w" "$h" "$x" "$y")
    dark=$(dark_share "$w" "$h" "$x" "$y")
    right=$(cell_share $((w / 2)) "$h" $((x + w / 2)) "$y")
    echo "$1: ${WIDTH}x${HEIGHT} at $X,$Y: rows' background $cells, texts $dark, right half $right"
    at_least "$cells" 0.5 || fail "$1: the rows' background is not on the screen"
    at_least "$dark" 0.01 || fail "$1: the hits' texts are not on the screen"
    at_least "$right" 0.5 || fail "$1: the rows do not reach the right edge"
}

main=$(window '^data\.csv') || fail "the main window did not open"
# The window as a maximised one: the ribbon's search group in sight.
xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1366 749
sleep 2
# Term 1 typed in its box, as the user does: the box keeps the keys (and the input
# method its window) while the list opens.
box_x=1140 box_y=88 list_x=1289 list_y=131
shoot
before=$(convert "$work/shot.png" -crop 80x24+1100+76 +repage -format '%#' info:)
xdotool mousemove "$box_x" "$box_y" click 1
sleep 0.5
xdotool type --delay 100 key
sleep 1
shoot
after=$(convert "$work/shot.png" -crop 80x24+1100+76 +repage -format '%#' info:)
[ "$before" != "$after" ] || fail "typing changed nothing at $box_x,$box_y: is the 語句1 box still there?"
xdotool mousemove "$list_x" "$list_y" click 1
list=$(window '^検索結果一覧') || fail "no hit list after a click at $list_x,$list_y: is 一覧表示 検索 still there?"
sleep 3
check_rows opened

xdotool windowsize --sync "$list" 700 560
sleep 3
check_rows widened

xdotool windowminimize --sync "$list"
sleep 1
xdotool windowactivate --sync "$list" 2>/dev/null
sleep 3
check_rows shown-again
echo "the hit list is on the screen"
xdotool mousemove "$list_x" "$list_y" click 1 # hides the list
sleep 1

# The sort dialog from the レコード page, for all records.
xdotool mousemove 207 32 click 1
sleep 1
xdotool mousemove 27 100 click 1
sleep 2
xdotool key Return # every record and field as the target
sort=$(window 'ソート$') || fail "no sort dialog after a click at 27,100: is ソート still there?"
sleep 2
geometry "$sort"
# The header of the sample list, and its first column (the record numbers).
header="$((WIDTH - 40))x12+$((X + 14))+$((Y + 112))"
shoot
convert "$work/shot.png" -crop "$header" +repage "$work/header-before.png"
xdotool mousemove $((X + 24)) $((Y + 118)) click 1
sleep 2
xdotool key 1 # 第1ソートキー(&1)
sleep 2
shoot
convert "$work/shot.png" -crop "$header" +repage "$work/header-key.png"
changed=$(compare -metric AE "$work/header-before.png" "$work/header-key.png" null: 2>&1)
[ "$changed" != 0 ] || fail "no key was set from the menu of the header at $((X + 24)),$((Y + 118))"
[ -n "$pictures" ] && cp "$work/shot.png" "$pictures/sort-key.png"
convert "$work/shot.png" -crop "$header" +repage "$work/header-shown.png"
xdotool windowminimize --sync "$sort"
sleep 1
xdotool windowactivate --sync "$sort" 2>/dev/null
sleep 2
shoot
[ -n "$pictures" ] && cp "$work/shot.png" "$pictures/sort-key-shown-again.png"
convert "$work/shot.png" -crop "$header" +repage "$work/header-fresh.png"
differ=$(compare -metric AE "$work/header-shown.png" "$work/header-fresh.png" null: 2>&1)
echo "sort header: $differ pixels differ from the header painted afresh"
[ "$differ" = 0 ] || fail "the sort dialog's header is out of line with its columns"
echo "the sort dialog's header is in line"
