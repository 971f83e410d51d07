#!/usr/bin/env bash
# Takes the pictures of the processing menu (res/Image/NN.jpg, NN = the number the screen shows, the processing number + 1): each
# processing's own first window, opened through the processing menu on a virtual display with
# sample data that suit it, photographed, closed.
#   scripts/make-pictures.sh       every picture
#   scripts/make-pictures.sh NN    the picture of processing NN alone (as the screen numbers it)
# Needs a built program (build/dravelton), Xvfb, openbox, xdotool and ImageMagick; the
# display is one of its own (tests/support/own-screen.sh), free whatever else runs.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# The count of processings and the processings the view runs itself, most of them without a
# window (ViewProcessingNumbers), read from the code; below as the screen numbers them.
count=$(sed -n 's/^inline constexpr int ShoriNameCount = \([0-9]*\);.*/\1/p' src/common/ShoriNames.h)
view_numbers=$(sed -n '/ViewProcessingNumbers() {/,/^}/s/.*numbers = {\(.*\)};.*/\1/p' src/app/MainView.cpp)
if [ -z "$count" ] || [ -z "$view_numbers" ]; then
    echo "cannot read ShoriNameCount (src/common/ShoriNames.h) or ViewProcessingNumbers (src/app/MainView.cpp)" >&2
    exit 1
fi
view=" "
for n in ${view_numbers//,/ }; do view+="$((n + 1)) "; done

only=${1:-}
if [[ "$only" =~ ^[0-9]+$ ]]; then only=$((10#$only)); fi # "08" is 8
if [ $# -gt 1 ] || { [ -n "$only" ] && ! [[ "$only" =~ ^[0-9]+$ && "$only" -ge 1 && "$only" -le "$count" ]]; }; then
    echo "usage: $0 [NN]   (NN: a processing as the screen numbers it, 1 to $count)" >&2
    exit 2
fi
# Whether picture $1 is to be taken: every one, or the one asked for.
wanted() { [ -z "$only" ] || [ "$1" = "$only" ]; }
shots=0
work=$(mktemp -d)
app=
pids=
trap 'kill $app $pids 2>/dev/null || true; rm -rf "$work"' EXIT
# A display of its own, started as the screen tests start theirs.
own_screen_start_only=1
. tests/support/own-screen.sh
start_screen 1600x1000 "$work" || exit 1
mkdir -p "$work/home/サンプル" "$work/tmp" res/Image
samples=$work/home/サンプル
# A member list (CSV), the same list as one fixed-width field per line, and fixed-length
# records without line breaks.
python3 - "$samples" <<'PY'
import sys
folder = sys.argv[1]
people = [(f"山田 太郎{i}", "ヤマダ タロウ", f"100-000{i % 10}", f"東京都千代田区千代田{i}番地",
           f"03-1234-{i:04d}") for i in range(1, 60)]
def write(name, text):
    open(f"{folder}/{name}", "wb").write(text.encode("cp932"))
write("data.csv", "".join(",".join(p) + "\r\n" for p in [("氏名", "フリガナ", "郵便番号", "住所", "電話")] + people))
def fixed(p):
    # Pads by Shift-JIS bytes: two for each full-width character.
    pad = lambda s, n: s + " " * (n - len(s.encode("cp932")))
    return pad(p[0], 14) + pad(p[1], 14) + pad(p[2], 10) + pad(p[3], 30) + p[4]
write("fixed.txt", "".join(fixed(p) + "\r\n" for p in people))
write("nobreaks.txt", "".join(fixed(p) for p in people))
PY

# Starts the program on the given file (or none) and waits for its main window.
run_program() {
    mkdir -p -m 700 "$work/run" # its one-instance lock, apart from a program the user runs
    env -C "$samples" HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" LANG=ja_JP.UTF-8 \
        "$repo/build/dravelton" "$@" \
        >/dev/null 2>&1 & app=$!
    main=
    for _ in $(seq 1 50); do
        main=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1) && [ -n "$main" ] && break
        sleep 0.2
    done
    sleep 2
}

stop_program() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# Prints the program's visible window whose title begins with $1, waiting up to 10 s for it.
find_window() {
    for _ in $(seq 1 50); do
        for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            case "$(xdotool getwindowname "$w" 2>/dev/null)" in "$1"*) echo "$w"; return 0 ;; esac
        done
        sleep 0.2
    done
    return 1
}

# Opens processing $1 (1-based) from the processing menu (F2).
open_processing() {
    xdotool windowactivate --sync "$main"; sleep 0.3
    xdotool key F2
    local menu
    menu=$(find_window "処理選択メニュー")
    xdotool windowactivate --sync "$menu"; sleep 0.5
    local downs=()
    for _ in $(seq 2 "$1"); do downs+=(Down); done
    [ ${#downs[@]} -gt 0 ] && xdotool key --delay 5 "${downs[@]}"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 35 / 100)) click 1
    # Away from the window that opens, so that no tooltip covers it.
    xdotool mousemove 1599 999
}

# Photographs the window titled $2 (default: the processing's own title) as picture $1.
shoot() {
    local win
    if ! win=$(find_window "${2:-≪処理 $1≫}"); then
        echo "no window for processing $1 (as the screen numbers it): no picture" >&2
        return 0
    fi
    sleep 1.2
    import -window "$win" -quality 85 "res/Image/$(printf %02d "$1").jpg"
    shots=$((shots + 1))
}

# Closes what the program opened until only the main window is left.
close_windows() {
    for _ in 1 2 3 4; do
        local others
        others=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$main" | tail -1) || true
        [ -z "$others" ] && return 0
        xdotool windowactivate --sync "$others" 2>/dev/null || true
        xdotool key Escape; sleep 0.5
        [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -cx "$others")" = 0 ] && continue
        # Modeless windows close only through the window manager; never the main window.
        [ "$(xdotool getactivewindow)" = "$main" ] || xdotool key alt+F4
        sleep 0.5
    done
}

# Without data: processing 2 asks for the file without line breaks first, its dialog follows.
if wanted 2 || wanted 25; then
    run_program
    if wanted 2; then
        open_processing 2
        chooser=$(find_window "改行を挿入するファイルを指定")
        xdotool windowactivate --sync "$chooser"; sleep 1
        xdotool key ctrl+l; sleep 0.3
        xdotool type --delay 10 nobreaks.txt; sleep 0.3
        xdotool key Return
        shoot 2
        close_windows
    fi
    if wanted 25; then open_processing 25; shoot 25; close_windows; fi
    stop_program
fi

# One field per line: record length (9), then text to CSV (5), which first asks to switch on
# the multi-split mode and opens its dialog when chosen again.
if wanted 9 || wanted 5; then
    run_program "$samples/fixed.txt"
    if wanted 9; then open_processing 9; shoot 9; close_windows; fi
    if wanted 5; then
        open_processing 5
        question=$(find_window "Dravelton")
        xdotool windowactivate --sync "$question"; xdotool key alt+y; sleep 1
        open_processing 5; shoot 5; close_windows
    fi
    stop_program
fi

# The member list: every other processing but the view's.
taken=" 2 5 9 25 " # above, on other data
rest=()
for n in $(seq 1 "$count"); do
    case "$taken$view" in *" $n "*) continue ;; esac
    wanted "$n" && rest+=("$n")
done
if [ ${#rest[@]} -gt 0 ]; then
    run_program "$samples/data.csv"
    for n in "${rest[@]}"; do
        open_processing "$n"
        # Processing 3's only window is its file chooser for the file to save.
        if [ "$n" = 3 ]; then shoot 3 "改行除去後、保存するファイルを指定"; else shoot "$n"; fi
        close_windows
    done
    stop_program
fi

# The view's processings, each in a program of its own on fresh data: most have no window
# of their own and only ask before shuffling or reversing, or run at once (no picture, the
# F2 menu keeps the one shown before); one asks a count in a window of its own, which is
# taken. A question first is answered yes: what runs goes with the program.
for n in $view; do
    wanted "$n" || continue
    run_program "$samples/data.csv"
    open_processing "$n"
    sleep 1
    question=$(xdotool search --onlyvisible --pid "$app" --name '^Dravelton$' 2>/dev/null | head -1) || true
    if [ -n "$question" ]; then
        xdotool windowactivate --sync "$question"
        xdotool key alt+y
    fi
    shoot "$n"
    stop_program
done
if [ -n "$only" ]; then
    [ "$shots" = 1 ] || exit 1 # said why above
    echo "res/Image/$(printf %02d "$only").jpg taken"
else
    echo "$shots pictures taken, $(find res/Image -name "*.jpg" | wc -l) in res/Image"
fi
