#!/bin/sh
# The status bar at the window's least size (640 x 480) with data loaded: a search that
# finds nothing (語句1 ZZQ, next search in the folded 検索操作 panel) shows 「該当なし」 whole,
# and the bar stays one line with its panes as they were (the elapsed time and 「*」
# drawn); on a screen of its own with a window manager (openbox). The pictures go to the
# picture folder (status-bar-*.png).
# Usage: status-bar.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a screen of
# its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=status-bar-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

numbered_rows 40 >"$work/data.csv"
run_program "$work/data.csv"
main=$(window '^data\.csv') || fail "the main window did not open"
settled "$main"

# The bottom of the window (the last rows of the grid and the status bar) right of the
# information area to $1-panes.png, the information area to $1-info.png, the mouse away
# on the ribbon's page right of its panels (over the grid it changes the information text).
take_bottom() {
    geometry "$main"
    xdotool mousemove $((X + 610)) $((Y + 120))
    settled "$main"
    shoot
    convert "$work/shot.png" -crop "$((WIDTH - 100))x60+$((X + 100))+$((Y + HEIGHT - 60))" +repage "$1-panes.png"
    convert "$work/shot.png" -crop "95x16+$((X + 2))+$((Y + HEIGHT - 19))" +repage "$1-info.png"
}

# 語句1 is typed where the 検索 panel is whole.
xdotool windowsize --sync "$main" 1366 740
settled "$main"
click_at 1080 70
settled "$main"
xdotool type ZZQ
settled "$main"
xdotool windowsize --sync "$main" 640 480
settled "$main"
take_bottom "$work/before"

# 後を検索 in the folded 検索操作 panel's popup.
click_at 554 70
until_true shown '^検索操作$' || fail "no popup after a click on the folded 検索操作 panel"
popup=$(window '^検索操作$')
settled "$popup"
geometry "$popup"
xdotool mousemove $((X + 33)) $((Y + 32)) click 1
until_true window_gone "$popup" || fail "the popup stayed open after 後を検索"
settled "$main"
take_bottom "$work/after"
shoot
keep status-bar-miss.png

# The information area shows the text; the rest of the bottom is as it was.
shown=$(differing "$work/before-info.png" "$work/after-info.png")
echo "the information area: $shown pixels differ after the search"
[ "$shown" != 0 ] || fail "the information area shows no text after the search"
d=$(differing "$work/before-panes.png" "$work/after-panes.png")
echo "the bottom of the window right of the information text: $d pixels differ after the search"
if [ "$d" != 0 ]; then
    [ -z "$pictures" ] || convert "$work/before-panes.png" "$work/after-panes.png" -append \
        "$pictures/status-bar-panes.png"
    fail "the status bar changed its panes or its height for 「該当なし」"
fi
echo "the status bar stays one line at 640 x 480 with 「該当なし」"
