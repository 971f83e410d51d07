#!/bin/sh
# Names and homes as users have them, on a screen of its own with a window manager, in
# Japanese (a UTF-8 locale):
# - a file copied from Windows keeps its name's CP932 bytes (テスト.csv): named on the
#   command line it opens, and its name shows in the title; the recent list that then
#   holds it is written as a settings file that the next start reads, and that start
#   opens the file again as the most recent one;
# - a home folder where no settings folder can be made: the program says, in its own
#   words, that this run's settings are not kept, and the toolkit says nothing.
# Usage: names-at-start.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a
# screen of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=names-at-start-failed.png
. "$(dirname "$0")/../support/own-screen.sh"

name=$(printf '\203\145\203\130\203\147.csv') # テスト.csv in CP932
printf 'a,b\r\n1,2\r\n' >"$work/$name"
settings="$work/home/.config/Dravelton/Dravelton.ini"
mkdir -p "$work/home/.config/Dravelton"
# The most recent file is opened at a start without files.
printf '[sys]\nfirstopen=1\n' >"$settings"

run_program "$work/$name"
main=$(window 'テスト\.csv') || fail "the file named in CP932 bytes did not open from the command line"
settled "$main"
shoot
keep names-at-start-command-line.png
recent_kept() { grep -q '^file1=' "$settings"; }
until_true recent_kept || fail "the opened file is not in the recent list of the settings"
iconv -f UTF-8 -t UTF-8 "$settings" >/dev/null || fail "the settings file is not UTF-8 text"
kill -TERM "$program_pid"
wait "$program_pid" 2>/dev/null
echo "opened from the command line; the recent list in the settings:"
grep '^file1=' "$settings"

run_program
main=$(window 'テスト\.csv') || fail "the next start did not open the file from its recent list"
settled "$main"
shoot
keep names-at-start-recent.png
kill -TERM "$program_pid"
wait "$program_pid" 2>/dev/null
echo "the next start read its settings and opened the file from the recent list"

# A home folder below a plain file: no folder can ever be made there.
printf 'x' >"$work/plain"
printf 'a,b\r\n' >"$work/home test.csv"
mkdir -p -m 700 "$work/run2" "$work/tmp2"
HOME="$work/plain/home" TMPDIR="$work/tmp2" XDG_RUNTIME_DIR="$work/run2" \
    LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$program" "$work/home test.csv" >"$work/program.log" 2>&1 &
program_pid=$!
pids="$! $pids"
# The program's own message comes before the file opens: a window with the program's
# name, transient for the main window.
transient_named() {
    for id in $(xdotool search --onlyvisible --name '^Dravelton$' 2>/dev/null); do
        xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$id"; return 0; }
    done
    return 1
}
until_true transient_named >/dev/null || fail "no message of the program about its settings"
message=$(transient_named)
settled "$message"
shoot
keep names-at-start-no-settings-folder.png
! shown 'エラー' || fail "the toolkit shows a message of its own"
xdotool windowactivate --sync "$message" key --clearmodifiers Return
main=$(window 'home test\.csv') || fail "the file did not open after the message"
settled "$main"
! shown 'エラー' || fail "the toolkit shows a message of its own"
shown '^Dravelton$' && fail "a second message after the first"
echo "a home folder without room for settings: one message of the program, the file opened"
