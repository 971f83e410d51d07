#!/bin/sh
# Excelに出力 by the real program, on a screen of its own, in the system's desktop (the
# applications the set-up installed): the suite's spreadsheet where the desktop registers it
# for workbooks, whichever is their default, else the application the desktop's database
# names for them, opens the workbook in a window of its own, showing the data
# (suite-shows-workbook.png).
# Usage: suite-shows-workbook.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=suite-shows-workbook-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

# The system's applications and defaults, none of the user's.
unset XDG_DATA_DIRS XDG_DATA_HOME XDG_CURRENT_DESKTOP
# The application for workbooks in the desktop's database, as the program's run sees it.
mkdir -p "$work/home/.config"
registered=$(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C \
    gio mime application/vnd.openxmlformats-officedocument.spreadsheetml.sheet 2>/dev/null)
handler=$(printf '%s\n' "$registered" | sed -n '1s/^Default application for .*: //p')
case "$handler" in *.desktop) ;; *) echo "skipped: no application for workbooks"; exit 77 ;; esac
# The program shows a workbook in the suite's spreadsheet wherever it is registered for
# workbooks, whichever is their default (Gnumeric, once the tests' set-up installed it).
suite_app=libreoffice-calc.desktop
printf '%s\n' "$registered" | grep -qx "[[:space:]]*$suite_app" && handler=$suite_app
numbered_rows 5 >"$work/data.csv"
# The program's messages have its name as their title; so has its wait window.
messages() {
    for w in $(xdotool search --onlyvisible --name '^Dravelton$' 2>/dev/null); do
        case "$(xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null)" in *'"dvWaitWindow"'*) ;; *) echo "$w" ;; esac
    done
}
message_shown() { [ -n "$(messages)" ]; }
suite_pid=""
end_suite() { [ -n "$suite_pid" ] && kill "$suite_pid" 2>/dev/null; }
trap 'end_suite; cleanup' EXIT

run_program "$work/data.csv"
main=$(window '^data\.csv') || fail "the main window did not open"
settled "$main"
# Excelに出力 in the ファイル page's folded ファイル panel; 「現在のファイルをExcelに出力しますか」: はい.
click_at 83 13
screen_settled
click_at 31 75
popup=$(window '^ファイル$') || fail "no popup of the ファイル panel"
settled "$popup"
geometry "$popup"
xdotool mousemove $((X + 775)) $((Y + 40)) click 1
until_true message_shown || fail "no question"
question=$(messages | head -n 1)
settled "$question"
xdotool windowactivate --sync "$question" key --clearmodifiers Return
until_true window_gone "$question" || fail "the question stayed"

# The application's first start in a fresh settings folder takes long on a loaded machine.
# Its window names the workbook, whatever the application.
wait_limit=900
suite_shown() { shown 'data\.xlsx' || message_shown; }
until_true suite_shown || fail "neither the window of $handler nor a message"
message_shown && fail "a message instead of the window of $handler"
suite=$(window 'data\.xlsx') || fail "the window of $handler went"
suite_pid=$(xdotool getwindowpid "$suite" 2>/dev/null)
if [ "$handler" = "$suite_app" ]; then
    title=$(xdotool getwindowname "$suite" 2>/dev/null)
    case "$title" in *LibreOffice*) ;; *) fail "the workbook opened in \"$title\", not in the suite's spreadsheet" ;; esac
fi
settled "$suite"
shoot
keep suite-shows-workbook.png
echo "$handler shows data.xlsx (window $suite, process $suite_pid)"
# The program goes on answering while the suite runs.
settled "$main"
