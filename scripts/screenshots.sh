#!/usr/bin/env bash
# Takes the README's screenshots from the real game under a private Xvfb, driven with xdotool.
# Usage: scripts/screenshots.sh [path/to/klikolov]   (writes docs/*.png)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/klikolov}"
out=docs
mkdir -p "$out"

runtime=$(mktemp -d)
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game=""
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
read -r -t 10 display <&"$fd"
export DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime"

XDG_RUNTIME_DIR="$runtime" "$binary" &
game=$!
window=$(xdotool search --sync --name '^Klikolov!$' | head -n 1)
xdotool windowfocus --sync "$window"

shoot() {  # shoot NAME WINDOW-ID: the window as it is on screen
    import -window "$2" "$out/$1.png"
}

# A game in progress: one circle caught, two wrong clicks, the next circle on the board.
xdotool key ctrl+n
sleep 1.1
red=$(import -window "$window" -depth 8 txt:- | awk -F'[ ,:]+' '/#FF0000/ && !found {print $1, $2; found = 1}')
if [ -n "$red" ]; then
    set -- $red  # the top of the disc: a little lower is its middle
    xdotool mousemove --window "$window" "$1" "$(( $2 + 8 ))" click 1
fi
xdotool mousemove --window "$window" 20 40 click 1 mousemove --window "$window" 280 300 click 1
sleep 0.9
shoot game "$window"

# The expert board, chosen from the menu, with the "O hre" window beside it.
xdotool mousemove --window "$window" 60 8 click 1
sleep 0.3
xdotool mousemove --window "$window" 70 70 click 1
sleep 0.3
xdotool mousemove --window "$window" 110 8 click 1
sleep 0.3
xdotool mousemove --window "$window" 120 30 click 1
sleep 0.5
import -window root -crop 920x800+150+0 "$out/expert-and-about.png"
# The same game at a display scale of 2: twice as large, the circle still crisp.
kill "$game"
wait "$game" 2>/dev/null || true
QT_SCALE_FACTOR=2 "$binary" &
game=$!
window=$(xdotool search --sync --name '^Klikolov!$' | head -n 1)
xdotool windowfocus --sync "$window"
xdotool key ctrl+n
sleep 1.3
shoot hidpi "$window"
echo "screenshots: $out/game.png $out/expert-and-about.png $out/hidpi.png"
