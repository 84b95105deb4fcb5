#!/usr/bin/env bash
# The desktop backend under a real X server and window manager, driven like a person would:
# a click, a double-click (its second click must not be swallowed by a move), a drag that
# must return with the new place, the caption toggle there and back, and Top Most.
# Usage: desktop_test.sh PROBE. Skips (77) without Xvfb, openbox, xdotool or xprop.
set -euo pipefail
probe=$1
source "$(dirname "$0")/../support/x_desktop.sh"
x_desktop_require Xvfb openbox xdotool xprop
x_desktop_start
"$probe" >"$work/out" 2>"$work/err" &
pids+=($!)

expect() {  # waits for a line matching $1
  for _ in $(seq 50); do grep -qE "$1" "$work/out" && return 0; sleep 0.1; done
  echo "FAIL: no line matching '$1'; the probe said:"; cat "$work/out"; exit 1
}

expect '^ready '
read -r _ x y w h cw ch < <(grep '^ready ' "$work/out")
[ "$cw $ch" = "320 200" ] || { echo "FAIL: client $cw x $ch"; exit 1; }
frame=$(xprop -id "$(xdotool search --name 'Zoetrix probe' | head -1)" _NET_FRAME_EXTENTS | sed 's/.*= //')
echo "window $x $y $w x $h, frame extents $frame"
IFS=', ' read -r fl fr ft fb <<<"$frame"
[ "$w" = $((320 + fl + fr)) ] || { echo "FAIL: width $w with frame $frame"; exit 1; }

# Inside the client area, below the menu bar.
cx=$((x + fl + 100)); cy=$((y + h - fb - 100))
xdotool mousemove "$cx" "$cy" click 1
expect "^moved $x $y "
sleep 0.6  # past the double-click time
xdotool click --repeat 2 --delay 80 1
expect '^dblclk'
expect "^toggled $x $y 320 200 318 198"

# A drag at a person's pace: the window manager moves the window while the button is held.
sleep 0.5
xdotool mousedown 1
sleep 0.3
for _ in $(seq 8); do xdotool mousemove_relative -- 10 5; sleep 0.05; done
sleep 0.3
xdotool mouseup 1
# The window follows the pointer once it has moved past the drag distance.
expect "^moved [0-9]+ [0-9]+ 320 200 "
read -r _ mx my _ < <(grep '^moved .* 320 200 ' "$work/out" | tail -1)
if [ "$mx" -lt $((x + 60)) ] || [ "$mx" -gt $((x + 80)) ] || [ "$my" -lt $((y + 30)) ] || [ "$my" -gt $((y + 40)) ]; then
  echo "FAIL: dragged by 80, 40 from $x $y, the window went to $mx $my"; exit 1
fi

sleep 0.3
xdotool click --repeat 2 --delay 80 1
expect "^toggled $x $y $w $h 320 200"

# Top Most from the menu by its mnemonics: the window stays where it is, above the others.
sleep 0.3
xdotool key alt+a
sleep 0.3
xdotool key m
expect "^topmost $x $y $w $h 320 200"
xprop -id "$(xdotool search --name 'Zoetrix probe' | head -1)" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
  { echo "FAIL: not kept above"; exit 1; }
echo "1 passed, 0 failed"
