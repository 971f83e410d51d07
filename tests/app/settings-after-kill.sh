#!/bin/sh
# Settings outlive a program that is killed: the program, on a screen of its own with a
# window manager, opens a file named on its command line (the recent list), a key is
# chosen in the sort dialog and the sort started; the moment the dialog has closed the
# program is killed (SIGKILL). Its settings file then holds the key and the file, and
# only the user may read it (mode 600).
# Usage: settings-after-kill.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of
# a screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=settings-after-kill-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

i=1
while [ "$i" -le 50 ]; do
    printf '%d,name%d,%d\r\n' "$i" "$i" $((i * 7 % 13))
    i=$((i + 1))
done >"$work/data.csv"
settings="$work/home/.config/Dravelton/Dravelton.ini"
run_program "$work/data.csv"

main=$(window '^data\.csv') || fail "the main window did not open"
xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1366 749
settled "$main"
# The sort dialog from the レコード page, for all records.
sort_dialog
geometry "$sort"
# The first column's key from its header's menu, then 開始.
watch_sort_header
import -window root rgb:- >"$work/before-menu.rgb" 2>/dev/null
xdotool mousemove $((X + 24)) $((Y + 118)) click 1
until_true screen_changed_from "$work/before-menu.rgb" || fail "no menu after a click on the header"
screen_settled
xdotool key 1 # 第1ソートキー(&1)
until_true header_changed || fail "no key was set from the menu of the header"
settled "$sort"
shoot
keep settings-after-kill-dialog.png
xdotool mousemove $((X + 54)) $((Y + 335)) click 1
question=$(window '^Dravelton$') || fail "no question after 開始 at $((X + 54)),$((Y + 335))"
settled "$question"
xdotool windowactivate --sync "$question" key --clearmodifiers y # はい(Y): sort
# Killed as soon as the dialog is off the screen: three searches in a row find it no
# more (a search can fail on its own while the question's window is being destroyed).
misses=0
sort_gone() {
    if shown 'ソート$'; then misses=0; else misses=$((misses + 1)); fi
    [ "$misses" -ge 3 ]
}
until_true sort_gone || fail "the sort dialog did not close after its question"
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null
echo "killed after the dialog closed; the settings:"
[ -f "$settings" ] || fail "no settings file after the kill"
# The settings file was made by this run: it is the user's alone.
mode=$(stat -c %a "$settings")
[ "$mode" = 600 ] || fail "the settings file has the mode $mode, not 600"
awk '/^\[/ { shown = ($0 == "[sort2dlg]" || $0 == "[recent\\ file\\ list]") } shown' "$settings"
awk '/^\[/ { sort = ($0 == "[sort2dlg]") } sort' "$settings" | grep -qx 'keyfield0=1' ||
    fail "the sort key chosen in the dialog is not in the settings"
grep -qx "file1=$work/data.csv" "$settings" || fail "the opened file is not in the recent list of the settings"
echo "the dialog's choice and the recent file outlived the kill"
