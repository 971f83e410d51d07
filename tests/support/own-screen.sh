# A screen of its own for a test of the program's windows, sourced by the screen tests
# once they have set `program` (the program to run), `pictures` (a folder for their
# pictures, or empty) and `failed_picture` (the name of the picture a failure leaves).
# A 1366 x 768 screen (Xvfb) with a window manager (openbox); exits 77 (skipped) without
# them, xdotool, xprop, xwininfo, ImageMagick or the ja_JP.UTF-8 locale.
# Gives: $work (a folder removed at the end), $pids (ended at the end), shoot (the
# screen to $work/shot.png), keep NAME (that picture kept in the pictures' folder),
# geometry WINDOW, differing A B, fail MESSAGE, run_program ARGUMENTS (the program in
# Japanese with a settings folder of its own), window TITLE and sort_dialog.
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
    info=$(xwininfo -id "$1")
    X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    WIDTH=$(echo "$info" | sed -n 's/^ *Width: *//p')
    HEIGHT=$(echo "$info" | sed -n 's/^ *Height: *//p')
}
# How many pixels differ between two pictures of the same size.
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
fail() {
    echo "FAILED: $*"
    shoot
    [ -n "$pictures" ] && cp "$work/shot.png" "$pictures/$failed_picture" 2>/dev/null
    exit 1
}

# Xvfb writes the display number it took.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids="$!"
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# The window manager names its check window on the root once it runs; on a loaded
# machine it is given a second start.
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in 1 2; do
    openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    pids="$! $pids"
    for _ in $(seq 200); do wm_runs && break; sleep 0.1; done
    wm_runs && break
done
wm_runs || { cat "$work/openbox.log"; fail "the window manager did not start"; }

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

# Waits up to 60 s for a top-level window whose title matches; prints its id.
window() {
    for _ in $(seq 120); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.5
    done
    return 1
}

# Opens the sort dialog from the レコード page of the main window (at 0,0, 1366 wide) for
# every record; its id in $sort.
sort_dialog() {
    xdotool mousemove 207 32 click 1
    sleep 1
    xdotool mousemove 27 100 click 1
    sleep 2
    xdotool key Return # every record and field as the target
    sort=$(window 'ソート$') || fail "no sort dialog after a click at 27,100: is ソート still there?"
}
