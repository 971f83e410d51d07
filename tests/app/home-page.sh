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
# At 640, opens the popup of the folded panel named $1 at $2 70 of the main window
# and chooses the command at $3 $4 of the popup; the command's window, titled $5, is
# closed with Escape. $6 names the case.
choose_in_popup() {
    resize 640
    click_at "$2" 70
    popup=$(window "^$1\$") || fail "no popup after a click on the folded $1 panel"
    settled "$popup"
    geometry "$popup"
    xdotool mousemove $((X + $3)) $((Y + $4)) click 1
    opened=$(window "$5") || fail "$6: no window $5 after the command in the popup"
    settled "$opened"
    xdotool windowactivate --sync "$opened" key Escape
    until_true window_gone "$opened" || fail "$6: Escape left the window $5 open"
    until_true gone "^$1\$" || fail "$6: the popup stayed open"
}

# Each case in a program of its own.
start
resize 640
click_at 30 70
until_true shown '^処理選択$' || fail "no popup after a click on the folded 処理選択 panel"
settled "$(window '^処理選択$')"
xdotool key Escape
until_true gone '^処理選択$' || fail "Escape left the popup open"
compare_widths popup-escape "$widths"
stop

start
choose_in_popup 処理選択 30 22 45 '^処理選択メニュー' popup-list
compare_widths popup-list "$widths"
stop

# 一覧表示 検索 (the magnifier, a toggle) in the folded 検索操作 panel's popup with no search
# words: the command refuses with a message, and the button shows it off again.
start
choose_in_popup 検索操作 554 60 78 '^Dravelton$' popup-message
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
