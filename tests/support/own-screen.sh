# A screen of its own for a test of the program's windows, sourced by the screen tests
# once they have set `program` (the program to run), `pictures` (a folder for their
# pictures, or empty) and `failed_picture` (the name of the picture a failure leaves).
# A 1366 x 768 screen (Xvfb; another size when the test sets `screen_size`, WIDTHxHEIGHT)
# with a window manager (openbox); exits 77 (skipped) without
# them, xdotool, xprop, xwininfo, ImageMagick or the ja_JP.UTF-8 locale.
# Gives: $work (a folder removed at the end), $pids (ended at the end), shoot (the
# screen to $work/shot.png), keep NAME (that picture kept in the pictures' folder),
# geometry WINDOW, differing A B, fail MESSAGE, run_program ARGUMENTS (the program in
# Japanese with a settings folder of its own), window TITLE, sort_dialog, numbered_rows N
# (N records "i,namei,town"), click_at X Y (in the client area of the window $main), stacking
# (the managed windows, bottom to top), and the waits
# on the screen: until_true COMMAND, shown/gone TITLE, window_gone ID, settled WINDOW, screen_settled and
# screen_changed_from PICTURE. A wait ends with what it waits for, never after a set time.
#
# The start of a screen, shared with scripts/make-pictures.sh, which sources this file
# with own_screen_start_only=1 and takes only what stands before the check of the tools:
# until_true, start_display SIZE FOLDER (the server alone, see below), and start_screen
# SIZE FOLDER, which starts Xvfb at SIZE (WIDTHxHEIGHT) and the window manager on it,
# exports DISPLAY, adds both to $pids (ended by the caller), keeps their logs and the
# display's number in FOLDER, and fails (status 1, the reason on standard error) when
# either does not come up.

# Every wait on the screen below ends with what it waits for; this limit (seconds) is
# only a guard against a test that would hang, far beyond what a loaded machine takes.
wait_limit=120
# Runs a command until it succeeds; fails once wait_limit seconds have passed.
until_true() {
    end=$(($(date +%s) + wait_limit))
    until "$@"; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.1
    done
}
# The window manager names its check window on the root once it runs (read whole, not
# through a pipe: the picture script runs with pipefail).
wm_runs() { case "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" in *'window id'*) return 0 ;; esac; return 1; }
wm_runs_or_ended() { wm_runs || ! kill -0 "$wm" 2>/dev/null; }
# A display server alone (no window manager): Xvfb at SIZE, its number written to
# FOLDER/display by the server itself once it listens (so two starts at once never take
# one number), DISPLAY exported, its id added to $pids.
start_display() {
    exec 3>"$2/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp >"$2/xvfb.log" 2>&1 &
    pids="$! ${pids:-}"
    exec 3>&-
    if ! until_true test -s "$2/display"; then
        cat "$2/xvfb.log" >&2
        echo "Xvfb did not start" >&2
        return 1
    fi
    DISPLAY=":$(cat "$2/display")"
    export DISPLAY
}
start_screen() {
    start_display "$1" "$2" || return 1
    # A window manager that ends without naming its window (it may find the new display
    # not ready on a loaded machine) is started again.
    for _ in 1 2 3; do
        openbox --sm-disable >>"$2/openbox.log" 2>&1 &
        wm=$!
        pids="$wm $pids"
        until_true wm_runs_or_ended
        wm_runs && return 0
    done
    cat "$2/openbox.log" >&2
    echo "the window manager did not start" >&2
    return 1
}
if [ -n "${own_screen_start_only:-}" ]; then return 0; fi

for tool in Xvfb openbox xdotool xprop xwininfo import convert compare; do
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
shoot() { import -window root "$work/shot.png" 2>/dev/null; }
keep() { [ -z "$pictures" ] || cp "$work/shot.png" "$pictures/$1"; }
# X, Y, WIDTH and HEIGHT of a window's client area on the screen.
geometry() {
    # xwininfo without a window asks for a click, which never comes: no id is no window.
    [ -n "$1" ] || return 1
    info=$(xwininfo -id "$1") || return 1
    X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    WIDTH=$(echo "$info" | sed -n 's/^ *Width: *//p')
    HEIGHT=$(echo "$info" | sed -n 's/^ *Height: *//p')
}
# How many pixels differ between two pictures of the same size.
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
# The sort dialog's list header (after `geometry` of the dialog), taken as it stands now;
# header_changed holds once it looks otherwise.
watch_sort_header() {
    header="$((WIDTH - 40))x12+$((X + 14))+$((Y + 112))"
    shoot
    convert "$work/shot.png" -crop "$header" +repage "$work/header-before.png"
}
header_changed() {
    shoot
    convert "$work/shot.png" -crop "$header" +repage "$work/header-key.png"
    [ "$(differing "$work/header-before.png" "$work/header-key.png")" != 0 ]
}
fail() {
    echo "FAILED: $*"
    shoot
    [ -n "$pictures" ] && cp "$work/shot.png" "$pictures/$failed_picture" 2>/dev/null
    exit 1
}

# The managed windows, bottom to top, as decimal ids.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//' | tr ',' '\n' | while read -r id; do
        [ -n "$id" ] && printf '%d\n' "$id"
    done
}
# Whether a window matching the title $1 is on the screen (viewable).
shown() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)" ]; }
gone() { ! shown "$1"; }
# Whether the window with the id $1 is off the screen.
window_gone() { [ -z "$1" ] || ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
# Waits for a top-level window whose title matches; prints its id.
# The id is the one the wait found: a window that goes between two searches (an application
# that maps its window anew) is waited for again, never told as an empty id.
window() {
    end=$(($(date +%s) + wait_limit))
    until found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$found" ]; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        sleep 0.1
    done
    echo "$found"
}
# The popup of a ribbon panel: a window titled with the panel's name ($1); prints its id.
popup() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
# Whether the popup $1 is open ($2 = open) or closed ($2 = closed).
popup_is() { if [ -n "$(popup "$1")" ]; then [ "$2" = open ]; else [ "$2" = closed ]; fi; }
# Waits until the window $1 is on the screen and its picture has come to rest: three
# pictures of it in a row alike, the program done painting what it had to.
settled() {
    end=$(($(date +%s) + wait_limit)) same=0 last=""
    while [ "$same" -lt 2 ]; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        geometry "$1" 2>/dev/null || return 1
        now=$(import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" rgb:- 2>/dev/null | md5sum)
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$now
        sleep 0.1
    done
}
# The whole screen at rest (see settled): after a change that may open or close windows.
screen_settled() {
    end=$(($(date +%s) + wait_limit)) same=0 last=""
    while [ "$same" -lt 2 ]; do
        [ "$(date +%s)" -lt "$end" ] || return 1
        now=$(import -window root rgb:- 2>/dev/null | md5sum)
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$now
        sleep 0.1
    done
}
# Whether the screen differs from the picture $1 (a file made by `import ... rgb:-`).
screen_changed_from() { ! import -window root rgb:- 2>/dev/null | cmp -s - "$1"; }

start_screen "${screen_size:-1366x768}" "$work" || fail "the screen did not start"

# Its settings are in $work/home/.config/Dravelton/Dravelton.ini; its id in $program_pid.
# Its one-instance lock is in a runtime folder of its own, apart from a program the user runs.
run_program() {
    mkdir -p "$work/home/.config/Dravelton" "$work/tmp"
    mkdir -p -m 700 "$work/run"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" \
        LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids="$! $pids"
}

# N records "i,namei,town" with CR LF, to standard output: data for a test to open.
numbered_rows() {
    i=1
    while [ "$i" -le "$1" ]; do
        printf '%d,name%d,town\r\n' "$i" "$i"
        i=$((i + 1))
    done
}

# Clicks at X Y of the client area of the main window, $main.
click_at() {
    geometry "$main"
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}

# Opens the sort dialog from the レコード page of the main window (at 0,0, 1366 wide) for
# every record; its id in $sort.
sort_dialog() {
    xdotool mousemove 207 32 click 1
    screen_settled
    xdotool mousemove 27 100 click 1
    # The question of the target when none is selected (every record and field), or
    # the dialog at once.
    until_true shown '^Dravelton$|ソート$' || fail "nothing came after a click at 27,100: is ソート still there?"
    if shown '^Dravelton$'; then
        target=$(window '^Dravelton$')
        settled "$target"
        xdotool windowactivate --sync "$target" key Return
    fi
    sort=$(window 'ソート$') || fail "no sort dialog after a click at 27,100"
    settled "$sort"
}
