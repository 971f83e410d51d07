#!/bin/sh
# The home page of the ribbon is a function of the window's width alone: after its folded
# panel's popup was opened and closed (Escape, a command chosen in it, or one that refused
# with a message) at 640, and after the string-count window hid the tabs, the page at each
# width looks as it does in a fresh start at that width. Each picture of the page is compared with one of a fresh
# start, on a screen of its own with a window manager (openbox).
# Usage: home-page.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a screen of
# its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=home-page-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

numbered_rows 20 >"$work/data.csv"

resize() {
    xdotool windowsize --sync "$main" "$1" 600
    settled "$main"
}
# The ribbon (tabs and page) of the main window, the mouse away over the grid, to $1.
take_page() {
    geometry "$main"
    xdotool mousemove $((X + 300)) $((Y + 400))
    settled "$main"
    geometry "$main"
    shoot
    convert "$work/shot.png" -crop "${WIDTH}x132+${X}+${Y}" +repage "$1"
}
start() {
    run_program "$work/data.csv"
    main=$(window '^data\.csv') || fail "the main window did not open"
    settled "$main"
}
stop() {
    kill "$program_pid"
    until_true window_gone "$main" || fail "the program did not end"
    wait "$program_pid" 2>/dev/null
}

# A fresh start at each width.
widths="1366 1200 1024 800 640"
for w in $widths; do
    start
    resize "$w"
    take_page "$work/fresh-$w.png"
    stop
done

# Compares the page now at each width with the fresh start's; $1 names the case.
failures=0
compare_widths() {
    for w in $2; do
        resize "$w"
        take_page "$work/now.png"
        d=$(differing "$work/fresh-$w.png" "$work/now.png")
        echo "$1 at $w: $d pixels differ from a fresh start"
        # A command's state differs by a few pixels (再表示 enabled once a processing has
        # run); a panel cut or folded otherwise by thousands.
        if ! awk -v d="$d" 'BEGIN { exit !(d ~ /^[0-9.e+]+$/ && d + 0 <= 200) }'; then
            [ -z "$pictures" ] || convert "$work/fresh-$w.png" "$work/now.png" -append \
                "$pictures/home-page-$1-$w.png"
            failures=$((failures + 1))
        fi
    done
}
popup_shown() { [ -n "$(xdotool search --onlyvisible --name '^処理選択$' 2>/dev/null | head -n 1)" ]; }
popup_gone() { ! popup_shown; }
# Opens the folded 処理選択 panel's popup (the page's first panel) at 640.
open_choice_popup() {
    resize 640
    click_at 30 70
    until_true popup_shown || fail "no popup after a click on the folded 処理選択 panel"
    popup=$(xdotool search --onlyvisible --name '^処理選択$' | head -n 1)
    settled "$popup"
}

# Each case in a program of its own.
start
open_choice_popup
xdotool key Escape
until_true popup_gone || fail "Escape left the popup open"
compare_widths popup-escape "$widths"
stop

start
open_choice_popup
geometry "$popup"
xdotool mousemove $((X + 22)) $((Y + 45)) click 1
list=$(window '^処理選択メニュー') || fail "no processing list after 一覧表示 in the popup"
settled "$list"
xdotool windowactivate --sync "$list" key Escape
until_true window_gone "$list" || fail "Escape left the processing list open"
until_true popup_gone || fail "the popup stayed open after 一覧表示"
compare_widths popup-list "$widths"
stop

# 一覧表示 検索 (the magnifier, a toggle) in the folded 検索操作 panel's popup with no search
# words: the command refuses with a message, and the button shows it off again.
start
resize 640
click_at 554 70
until_true shown '^検索操作$' || fail "no popup after a click on the folded 検索操作 panel"
popup=$(window '^検索操作$')
settled "$popup"
geometry "$popup"
xdotool mousemove $((X + 60)) $((Y + 78)) click 1
message=$(window '^Dravelton$') || fail "no message after 一覧表示 検索 without search words"
settled "$message"
xdotool windowactivate --sync "$message" key Escape
until_true window_gone "$message" || fail "Escape left the message open"
until_true gone '^検索操作$' || fail "the popup stayed open after 一覧表示 検索"
compare_widths popup-message "$widths"
stop

# 40 文字列カウント from the 文字 page at 1366 hides the tabs while its window is open.
start
resize 1366
click_at 343 12
settled "$main"
click_at 497 80
count=$(window '文字列カウント') || fail "no string-count window after a click on 40 文字列カウント"
settled "$count"
xdotool windowactivate --sync "$count" key Escape
until_true window_gone "$count" || fail "Escape left the string-count window open"
settled "$main"
click_at 145 12
# The window turned the aligned fields off: on again, as at the start.
settled "$main"
click_at 363 66
compare_widths string-count "$widths"
stop

[ "$failures" = 0 ] || fail "$failures pictures of the home page differ from a fresh start"
echo "the home page at each width is what a fresh start shows"
