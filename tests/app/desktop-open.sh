#!/bin/sh
# Files and folders handed to the desktop by the real program, on a screen of its own, in
# a desktop of the test's own: ヘルプ (F1), 保存場所表示, a double-click in
# 最近使ったファイルの管理 and Excelに出力. Without an application for PDF documents,
# folders or workbooks, each shows the program's message (and starts nothing); with one
# (a viewer of the test's own that notes what it was given and keeps running, as a viewer
# does), each opens what it should without a word, and the window answers meanwhile;
# with one that ends as it starts (exit status 1), each shows the program's message.
# With a session bus that takes the connection and never answers (a bus daemon stopped
# before the start), the main window comes up all the same, the first open is told as
# failed within seconds, the window answering meanwhile, the later ones at once, nothing
# started, and the program still closes.
# The pictures go to the picture folder (desktop-open-*.png).
# Usage: desktop-open.sh PROGRAM [PICTURE_FOLDER]. Skipped without the tools of a screen
# of its own (tests/support/own-screen.sh).
program="$1"
pictures="${2:-}"
failed_picture=desktop-open-failed.png
. "$(dirname "$0")/../support/own-screen.sh"
[ -f "$(dirname "$program")/Manual.pdf" ] || fail "no Manual.pdf beside the program"

# The desktop: the user's applications and defaults under the program's HOME and
# XDG_CONFIG_HOME (run_program), the system's kinds of files but none of its applications.
mkdir -p "$work/home/.local/share/applications" "$work/home/.config" "$work/system"
ln -s /usr/share/mime "$work/system/mime"
XDG_DATA_DIRS="$work/system"
export XDG_DATA_DIRS
unset XDG_DATA_HOME XDG_CURRENT_DESKTOP
noted="$work/noted"
: >"$noted"
cat >"$work/viewer.sh" <<VIEWER
#!/bin/sh
echo \$\$ >>"$work/viewer.pids"
printf '%s\n' "\$1" >>"$noted"
exec sleep 600
VIEWER
chmod 755 "$work/viewer.sh"
cat >"$work/failing.sh" <<FAILING
#!/bin/sh
printf '%s\n' "\$1" >>"$noted"
exit 1
FAILING
chmod 755 "$work/failing.sh"
no_viewer() {
    rm -f "$work/home/.local/share/applications/dv-viewer.desktop"
    printf '[Default Applications]\n' >"$work/home/.config/mimeapps.list"
}
# viewer [PROGRAM]: the viewer, or PROGRAM in its place.
viewer() {
    xlsx=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet
    printf '[Desktop Entry]\nType=Application\nName=Viewer\nMimeType=application/pdf;inode/directory;%s;\nExec=%s %%f\n' \
        "$xlsx" "${1:-$work/viewer.sh}" >"$work/home/.local/share/applications/dv-viewer.desktop"
    printf '[Default Applications]\napplication/pdf=dv-viewer.desktop\ninode/directory=dv-viewer.desktop\n%s=dv-viewer.desktop\n' \
        "$xlsx" >"$work/home/.config/mimeapps.list"
}
# The viewers started end with the test.
end_viewers() {
    [ -f "$work/viewer.pids" ] && for pid in $(cat "$work/viewer.pids"); do kill "$pid" 2>/dev/null; done
    rm -f "$work/viewer.pids"
}
trap 'end_viewers; cleanup' EXIT

numbered_rows 5 >"$work/data.csv"
# The program's messages have its name as their title; so has its wait window, which
# names its role: windows_of ROLE, empty for the messages.
windows_of() {
    for w in $(xdotool search --onlyvisible --name '^Dravelton$' 2>/dev/null); do
        case "$(xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null)" in
        *'"dvWaitWindow"'*) [ "$1" = wait ] && echo "$w" ;;
        *) [ -z "$1" ] && echo "$w" ;;
        esac
    done
}
messages() { windows_of ""; }
waiting() { [ -n "$(windows_of wait)" ]; }
message_shown() { [ -n "$(messages)" ]; }
noted_lines() { wc -l <"$noted"; }
more_noted() { [ "$(noted_lines)" -gt "$before" ]; }

start() {
    run_program "$work/data.csv"
    main=$(window '^data\.csv') || fail "the main window did not open"
    settled "$main"
}
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
ended_or_asks() { ended || message_shown; }
# Closes the program, its data not saved (「更新を保存しますか」: いいえ).
stop() {
    xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
    until_true ended_or_asks || fail "the program did not end"
    if ! ended; then
        question=$(messages | head -n 1)
        settled "$question"
        xdotool windowactivate --sync "$question" key --clearmodifiers n
    fi
    until_true ended || fail "the program did not end"
}
# The ファイル page's folded ファイル panel opened; its popup in $popup.
file_popup() {
    click_at 83 13
    screen_settled
    click_at 31 75
    popup=$(window '^ファイル$') || fail "no popup of the ファイル panel"
    settled "$popup"
}
# Clicks at X Y of the client area of the window $1.
click_in() {
    geometry "$1"
    xdotool mousemove $(($X + $2)) $(($Y + $3)) click --repeat "${4:-1}" --delay 80 1
}
# The four ways, each by its name.
act() {
    case "$1" in
    help) xdotool windowactivate --sync "$main" key --clearmodifiers F1 ;;
    folder)
        file_popup
        click_in "$popup" 561 40
        ;;
    recent)
        click_at 83 13
        screen_settled
        click_at 276 86
        recent=$(window '最近使った') || fail "no 最近使ったファイルの管理"
        settled "$recent"
        click_in "$recent" 165 43 2
        ;;
    excel)
        file_popup
        click_in "$popup" 775 40
        # 「現在のファイルをExcelに出力しますか」: はい.
        until_true message_shown || fail "$1: no question"
        question=$(messages | head -n 1)
        settled "$question"
        xdotool windowactivate --sync "$question" key --clearmodifiers Return
        until_true window_gone "$question" || fail "$1: the question stayed"
        ;;
    esac
}
# After a way: closes the recent-file window, if it is open.
after() {
    [ "$1" = recent ] || return 0
    xdotool windowactivate --sync "$recent" key --clearmodifiers Escape
    until_true window_gone "$recent" || fail "$1: the recent-file window stayed open"
}

# told WAY: the program's message after WAY, taken as a picture (desktop-open-$kind-WAY.png)
# and answered.
told() {
    until_true message_shown || fail "$1: no message ($kind)"
    message=$(messages | head -n 1)
    settled "$message"
    shoot
    keep "desktop-open-$kind-$1.png"
    xdotool windowactivate --sync "$message" key --clearmodifiers Return
    until_true window_gone "$message" || fail "$1: the message stayed"
}

no_viewer
kind=none
# How long a start takes on this machine now, beside the start on a bus that does not answer.
began=$(date +%s)
start
took_start=$(($(date +%s) - began))
echo "the main window after $took_start s"
for way in help folder recent excel; do
    before=$(noted_lines)
    act "$way"
    told "$way"
    more_noted && fail "$way: something was started"
    after "$way"
    echo "$way: the message, nothing started"
done
stop

# An application that ends as it starts, with a failure: started, and told.
viewer "$work/failing.sh"
kind=failing
start
for way in help folder recent excel; do
    before=$(noted_lines)
    act "$way"
    told "$way"
    more_noted || fail "$way: the application was not started"
    after "$way"
    echo "$way: started, ended at once, the message"
done
stop

viewer
start
for way in help folder recent excel; do
    before=$(noted_lines)
    act "$way"
    until_true more_noted || fail "$way: the viewer was not started"
    got=$(tail -n 1 "$noted")
    case "$way" in
    help) want="$(cd "$(dirname "$program")" && pwd)/Manual.pdf" ;;
    folder | recent) want="$work" ;;
    excel) want="*.xlsx" ;;
    esac
    # shellcheck disable=SC2254
    case "$got" in
    $want) ;;
    *) fail "$way: the viewer was given $got, not $want" ;;
    esac
    screen_settled
    shoot
    keep "desktop-open-viewer-$way.png"
    message_shown && fail "$way: a message though the viewer runs"
    after "$way"
    # The window answers while the viewer runs.
    settled "$main"
    echo "$way: the viewer got $got, no message"
done
stop

# A session bus that takes the connection and never answers: a bus daemon of the test's
# own, stopped before the program starts. The toolkit's accessibility bridge waits on the
# bus at the toolkit's start without limit: the start leaves it out, and the window comes
# up in the time of a start and the start's wait for the bus.
# Its socket stands in a short folder of its own: a socket's path holds at most 107 bytes,
# which one under a long TMPDIR passes.
command -v dbus-daemon >/dev/null || fail "no dbus-daemon"
bus_dir=$(mktemp -d /tmp/dv-bus-XXXXXX) || fail "no folder for the bus"
end_bus() { { [ -z "${bus_pid:-}" ] || { kill -CONT "$bus_pid" && kill "$bus_pid"; }; } 2>/dev/null; rm -rf "$bus_dir"; }
trap 'end_bus; end_viewers; cleanup' EXIT
bus_pid=$(dbus-daemon --session --address="unix:path=$bus_dir/bus" --fork --print-pid) || fail "the bus did not start"
DBUS_SESSION_BUS_ADDRESS="unix:path=$bus_dir/bus"
export DBUS_SESSION_BUS_ADDRESS
kind=stuck-bus
kill -STOP "$bus_pid"
began=$(date +%s)
start
took=$(($(date +%s) - began))
shoot
keep "desktop-open-stuck-bus-start.png"
# The start's wait for the bus (3 s) and a start's time, with room for a loaded machine.
[ "$took" -le $((took_start + 3 + 20)) ] || fail "the main window came after $took s on a bus that does not answer"
echo "stuck bus: the main window after $took s"
before=$(noted_lines)
began=$(date +%s)
act help
# The window waits for the desktop in a window of its own, which answers meanwhile: its
# picture keeps moving.
until_true waiting || fail "help: no wait while the bus does not answer"
shoot
keep "desktop-open-stuck-bus-waiting.png"
until_true message_shown || fail "help: no message while the bus does not answer"
took=$(($(date +%s) - began))
[ "$took" -le 30 ] || fail "help: the message came after $took s"
told help
echo "help: the message after $took s"
for way in folder recent excel; do
    began=$(date +%s)
    act "$way"
    until_true message_shown || fail "$way: no message while the bus does not answer"
    took=$(($(date +%s) - began))
    told "$way"
    waiting && fail "$way: waited again for the bus"
    after "$way"
    echo "$way: the message after $took s"
done
more_noted && fail "something was started while the bus did not answer"
stop
