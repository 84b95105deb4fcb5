#!/usr/bin/env bash
# The View modes and the mouse in the real player on Xvfb + openbox, checked against
# zoetrix-tool export: Alt+2 gives a 640 x 400 client showing export --width 640's frame, then
# Correct Aspect and Alt+2 a 640 x 480 one showing export --aspect's, Integer Fit in 700 x 500
# centres the 640 x 400 picture, the wheel steps, and a first start opens a 640 x 480 file at 1x.
# Usage: view_desktop_test.sh ZOETRIX ZOETRIX-TOOL FLICGEN
set -euo pipefail
zoetrix=$1 tool=$2 flicgen=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/x_desktop.sh"
x_desktop_require Xvfb openbox xdotool xwininfo import compare dbus-run-session
x_desktop_start 1280x1024x24
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }
win() { x_desktop_window || fail "no window named Zoetrix"; }
size() { xwininfo -id "$1" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}'; }
caption() { xdotool getwindowname "$(win)"; }
settle() {  # settle W H: the window (menu bar included) reaches that size
  for _ in $(seq 40); do [ "$(size "$(win)")" = "$1 $2" ] && return 0; sleep 0.1; done
  fail "window $(size "$(win)"), expected $1 $2"
}
shows() {  # shows FRAME X Y: the window's picture holds FRAME exactly at X, Y
  local r
  # Within a few seconds: the on-screen display that a new file or a step shows goes in 1.5 s.
  for _ in $(seq 20); do
    import -window "$(win)" shot.png
    r=$(compare -metric AE -subimage-search shot.png "$1" null: 2>&1 || true)
    [ "$r" = "0 @ $2,$3" ] && return 0
    sleep 0.2
  done
  fail "the window does not show $1 at $2,$3: $r"
}
"$flicgen" --variant fli --width 320 --height 200 --frames 12 a.fli >/dev/null
"$tool" export a.fli --out square --width 640 --frames 10 >/dev/null
"$tool" export a.fli --out aspect --width 640 --aspect --frames 10 >/dev/null
printf '[Position]\nX=40\nY=40\nSizeX=502\nSizeY=424\n[Attributes]\nTitle=1\nTop=0\n' >zoetrix.ini
dbus-run-session -- "$zoetrix" --frame 10 --once a.fli >out 2>err &
pids+=($!)
id=$(win)
for _ in $(seq 30); do [ "$(caption)" = "Zoetrix - a.fli - 10/12" ] && break; sleep 0.1; done
[ "$(caption)" = "Zoetrix - a.fli - 10/12" ] || fail "opened as '$(caption)', not paused at 10/12"
xdotool windowactivate --sync "$id" 2>/dev/null || true
sleep 0.5
read -r _ before < <(size "$id")
menu=$((before - 312))  # a 500-wide client takes the picture's 312 rows
xdotool key alt+2
settle 640 $((400 + menu))
sleep 0.5
shows square/frame-00009.png 0 "$menu"
xdotool key a
sleep 0.3
xdotool key alt+2
settle 640 $((480 + menu))
sleep 0.5
shows aspect/frame-00009.png 0 "$menu"
xdotool key a
sleep 0.3
xdotool key i
xdotool windowsize "$(win)" 700 $((500 + menu))
settle 700 $((500 + menu))
sleep 0.5
shows square/frame-00009.png 30 $((menu + 50))
xdotool mousemove --window "$(win)" 350 250
xdotool click 5
sleep 0.5
[ "$(caption)" = "Zoetrix - a.fli - 11/12" ] || fail "a wheel notch gave '$(caption)'"
xdotool click 4
sleep 0.5
[ "$(caption)" = "Zoetrix - a.fli - 10/12" ] || fail "a notch back gave '$(caption)'"
xdotool key ctrl+q
sleep 1
grep -q '^Integer=1' zoetrix.ini || fail "Integer Fit was not kept: $(cat zoetrix.ini)"

mkdir first && cd first
"$flicgen" --width 640 --height 480 --frames 3 big.flc >/dev/null
dbus-run-session -- "$zoetrix" big.flc >out 2>err &
pids+=($!)
win >/dev/null
settle 640 $((480 + menu))
xdotool key ctrl+q
sleep 1
echo "view desktop: ok (menu bar $menu)"
