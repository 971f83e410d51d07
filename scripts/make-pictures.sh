#!/usr/bin/env bash
# Takes the pictures of the processing menu (res/Image/NN.jpg): each processing's own
# dialog, opened through the processing menu on a virtual display, photographed, closed.
# Needs a built program (build/dravelton), Xvfb, openbox, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
display=:${PICTURE_DISPLAY:-77}
work=$(mktemp -d)
trap 'kill $app $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 & xvfb=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 & wm=$!
python3 - "$work/data.csv" <<'PY'
import sys
rows = ["氏名,フリガナ,郵便番号,住所,電話"]
rows += [f"山田 太郎{i},ヤマダ タロウ,100-000{i % 10},東京都千代田区千代田{i}番地,03-1234-{i:04d}" for i in range(1, 60)]
open(sys.argv[1], "wb").write(("\r\n".join(rows) + "\r\n").encode("cp932"))
PY
mkdir -p "$work/home" res/Image
HOME=$work/home LANG=ja_JP.UTF-8 DISPLAY=$display build/dravelton "$work/data.csv" >/dev/null 2>&1 & app=$!
sleep 4
export DISPLAY=$display
main=$(xdotool search --name "data.csv" | head -1)
# Processings whose first window is a file chooser, not a dialog of their own.
choosers=" 3 "
for n in $(seq 0 90); do
    case "$choosers" in *" $((n + 1)) "*) continue ;; esac
    xdotool windowactivate --sync "$main"; sleep 0.3
    xdotool key F2; sleep 1
    menu=$(xdotool getactivewindow)
    [ "$n" -gt 0 ] && xdotool key --delay 5 $(printf 'Down %.0s' $(seq 1 "$n"))
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 35 / 100)) click 1
    sleep 1.5
    shown=$(xdotool getactivewindow)
    name=$(xdotool getwindowname "$shown" || true)
    if [ "$shown" != "$main" ] && [ "$name" != "Dravelton" ]; then
        import -window "$shown" -quality 85 "res/Image/$(printf %02d $((n + 1))).jpg" || true
    fi
    # Close whatever opened (the dialog, a chooser or a message) until the main window is back.
    for _ in 1 2 3; do
        [ "$(xdotool getactivewindow)" = "$main" ] && break
        xdotool key Escape; sleep 0.5
    done
done
ls res/Image | wc -l
