#!/usr/bin/env bash
# The real program under an X server and a window manager: it opens where zoetrix.ini says,
# shows the animation's frame pixel for pixel, goes caption-less on a double-click and back,
# becomes topmost from the menu or the command line, and saves its settings when closed from
# the menu or by the window manager, plays a file dragged onto it from another program and
# refuses a second one while it plays.
# Usage: desktop_test.sh ZOETRIX ZOETRIX_TOOL FLICGEN DRAG_SOURCE
# Skips (77) without Xvfb, openbox, xdotool, xprop, xwininfo, or ImageMagick's import and compare.
set -Eeuo pipefail
zoetrix=$1 tool=$2 flicgen=$3 source=$4
source "$(dirname "$0")/../support/x_desktop.sh"
x_desktop_require Xvfb openbox xdotool xprop xwininfo import compare xclip
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
step="start-up"
# To stderr, so that a failure inside $(...) is seen too.
fail() { { echo "FAIL ($step): $*"; [ -s "$work/err" ] && { echo "the player said:"; cat "$work/err"; }; } >&2; exit 1; }

x_desktop_start

# One frame, so whatever the player shows is frame 0 or its ring frame.
cd "$work"
"$flicgen" --frames 1 --width 160 --height 100 --speed 200 one.flc >/dev/null

player=0
start() {  # start ARGS...: the player, in the background, in $work
  "$zoetrix" "$@" >"$work/out" 2>"$work/err" &
  player=$!
  pids+=("$player")
}
window() {  # the id of the visible main window, waiting for it
  local id
  x_desktop_window && return 0
  for id in $(xdotool search --name '^Zoetrix( - .+)?$' 2>/dev/null || true); do
    xwininfo -id "$id" | grep -E 'Map State|Absolute|Width|Height' >&2 || true
  done
  fail "no window named Zoetrix"
}
geometry() {  # X Y W H of window $1 without the window manager's frame; nothing once it is gone
  { xwininfo -id "$1" 2>/dev/null || true; } | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}
expect_geometry() {  # expect_geometry WANT: waits for the window to settle there
  local id got
  for _ in $(seq 30); do
    id=$(window)
    got=$(geometry "$id")
    [ "$got" = "$1" ] && return 0
    sleep 0.1
  done
  fail "window at $got, expected $1"
}
finished() {  # waits for the player to end by itself, successfully
  local status=0
  for _ in $(seq 50); do
    if ! kill -0 "$player" 2>/dev/null; then
      wait "$player" || status=$?
      [ "$status" = 0 ] || fail "the player exited with status $status"
      return 0
    fi
    sleep 0.1
  done
  fail "the player did not exit"
}
expect_ini() {  # expect_ini X Y SIZEX SIZEY TITLE TOP
  local got
  got=$(awk -F= '$1=="X"{x=$2} $1=="Y"{y=$2} $1=="SizeX"{sx=$2} $1=="SizeY"{sy=$2} $1=="Title"{t=$2} $1=="Top"{o=$2}
        END{print x, y, sx, sy, t, o}' zoetrix.ini)
  [ "$got" = "$*" ] || { cat zoetrix.ini; fail "saved $got, expected $*"; }
}

eventually() {  # eventually CMD...: CMD succeeds within 3 s (the window manager takes its time)
  for _ in $(seq 30); do "$@" && return 0; sleep 0.1; done
  return 1
}
error_box() { xdotool search --onlyvisible --name '^\*\* Error \*\*$' 2>/dev/null | head -1 || true; }
no_error_box() { [ -z "$(error_box)" ]; }
above() { xprop -id "$(window)" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
captionless() {  # whether the window manager was asked for no decorations
  local flags functions decorations
  read -r flags functions decorations _ < <(xprop -id "$(window)" _MOTIF_WM_HINTS 2>/dev/null | sed 's/.*= //; s/,//g')
  [[ $flags == 0x* && $decorations == 0x* ]] && (( (flags & 2) != 0 && decorations == 0 ))
}

transient_fixed() {  # transient_fixed BOX MAIN WHAT: transient for MAIN and of one size, which
  # makes window managers drop maximise
  xprop -id "$1" WM_TRANSIENT_FOR | grep -q "# $2\$" || fail "$3 is not transient for $2"
  xprop -id "$1" WM_NORMAL_HINTS | awk '/minimum size/{a=$(NF-2)"x"$NF} /maximum size/{b=$(NF-2)"x"$NF}
    END{exit !(a != "" && a == b)}' || fail "$3 is not of one size: $(xprop -id "$1" WM_NORMAL_HINTS)"
}
place_window() {  # the settings put a normal window at 120,90 around a 320 x 200 client area
  printf '[Position]\nX=120\nY=90\nSizeX=322\nSizeY=244\n[Attributes]\nTitle=1\nTop=0\n' >zoetrix.ini
}
start_placed() {  # start_placed FILE: the player on FILE in the placed window, settled and active
  place_window
  start "$1"
  expect_geometry "$x $y $w $h"
  xdotool windowactivate --sync "$(window)" 2>/dev/null || true
  sleep 0.5
}
active() { [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$(window)" ]; }
close_with() {  # close_with KEYS: typed at the window, they end the player
  # Not --sync, which can wait for ever: the activation is waited for below, a while at most.
  xdotool windowactivate "$(window)" 2>/dev/null || true
  eventually active || true
  sleep 0.3
  xdotool key "$1"
  finished
}

# A normal window whose client area is 320 x 200 under openbox's usual frame and the menu bar.
printf '; placed by the test\n[Position]\nX=120\nY=90\nSizeX=322\nSizeY=244\n[Attributes]\nTitle=1\nTop=0\n' >zoetrix.ini
start one.flc
id=$(window)
sleep 1.8  # mapped, framed and a few frames played; the on-screen display of the new file gone
IFS=', ' read -r fl fr ft fb < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
read -r x y w h < <(geometry "$id")
[ "$x $y" = "$((120 + fl)) $((90 + ft))" ] || fail "window at $x $y; expected 120 90 outside the frame $fl $fr $ft $fb"
[ "$w" = $((322 - fl - fr)) ] || fail "window $w wide inside the frame $fl $fr $ft $fb"
captionless && fail "a normal window without decorations"
xprop -id "$id" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window has no 32 x 32 icon"

# The frames as the player decodes them at this client width, and the window's picture.
"$tool" export one.flc --out frames --width "$w" --format png >frames.txt
picture=$(awk '/^height:/{print $2}' frames.txt)
import -window "$id" shot.png
matched="" result=""
for frame in frames/frame-*.png; do
  result=$(compare -metric AE -subimage-search shot.png "$frame" null: 2>&1 || true)
  if [ "${result%% *}" = 0 ]; then matched="$frame at ${result#*@ }"; break; fi
done
[ -n "$matched" ] || fail "the window shows none of the exported frames (last: $result)"
IFS=, read -r px py <<<"${matched##* }"
# At the client area's top-left, below the menu bar.
[ "$px" = 0 ] && [ "$py" -gt 0 ] && [ $((py + picture)) -le "$h" ] || fail "the frame shows at $px,$py of ${w}x$h"
client=$((h - py))
echo "window $x $y ${w}x$h shows $matched; client ${w}x$client"

step="menu over the picture"
# The client area has a window of its own, drawn outside Qt's painting: a menu dropped over it
# and closed leaves the picture as it was.
xdotool key space
sleep 1.8  # the display of the pause gone
import -window "$id" before.png
xdotool key alt+f
sleep 0.6
import -window "$id" open.png
[ "$(compare -metric AE before.png open.png null: 2>&1 || true)" != 0 ] || fail "the File menu did not open over the window"
xdotool key Escape
sleep 0.6
import -window "$id" after.png
[ "$(compare -metric AE before.png after.png null: 2>&1 || true)" = 0 ] || fail "the picture is not as before once the menu closed"
xdotool key space

step="caption toggle"
# A double-click hides caption and menu: the client size becomes the window, at its corner.
xdotool mousemove $((x + w / 2)) $((y + h - client / 2))
sleep 0.6
xdotool click --repeat 2 --delay 80 1
expect_geometry "120 90 $w $client"
eventually captionless || fail "caption-less but decorated: $(xprop -id "$(window)" _MOTIF_WM_HINTS)"
sleep 0.6
xdotool click --repeat 2 --delay 80 1
expect_geometry "$x $y $w $h"
captionless && fail "restored without decorations"

step="exit"
# File > Exit through the menu's mnemonics.
sleep 0.3
xdotool key alt+f
sleep 0.3
xdotool key x
finished
expect_ini 120 90 322 244 1 0
grep -q '^; placed by the test$' zoetrix.ini || fail "the file's other lines were lost"

step="drag"
# Dragged by its client area in 5-pixel steps, the window follows the pointer exactly, the
# steps before the drag distance included.
start one.flc
expect_geometry "$x $y $w $h"
sleep 0.5
xdotool mousemove $((x + w / 2)) $((y + h - client / 2))
sleep 0.3
xdotool mousedown 1
for _ in $(seq 20); do xdotool mousemove_relative -- 5 5; sleep 0.03; done
sleep 0.2
xdotool mouseup 1
expect_geometry "$((x + 100)) $((y + 100)) $w $h"
close_with alt+F4
expect_ini 220 190 322 244 1 0
place_window

step="about box"
# A dialog: the window manager offers it no maximise.
start one.flc
expect_geometry "$x $y $w $h"
main=$(printf '0x%x' "$(window)")
sleep 0.5
xdotool key alt+h
sleep 0.3
xdotool key a
about=""
for _ in $(seq 30); do
  for id in $(xdotool search --onlyvisible --name '^Zoetrix$' 2>/dev/null || true); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && about=$id
  done
  [ -n "$about" ] && break
  sleep 0.1
done
[ -n "$about" ] || fail "no About box of the dialog type"
sleep 0.3
xprop -id "$about" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the About box can be maximised"
transient_fixed "$about" "$main" "the About box"
xdotool key Return
close_with alt+F4
place_window

step="fit and full screen"
# A square animation: the normal window takes the picture's height at start; made wide, the
# whole picture shows centred; F11 fits it to the screen on black and gives the window back.
"$flicgen" --frames 1 --width 128 --height 128 --speed 200 square.flc >/dev/null
shows_frame() {  # shows_frame WIDTH X Y: the window's picture is the frame at that width, there
  local result
  rm -rf square
  "$tool" export square.flc --out square --width "$1" --format png >/dev/null
  sleep 1.6  # the on-screen display of the new file gone
  import -window "$(window)" fit.png
  result=$(compare -metric AE -subimage-search fit.png square/frame-00000.png null: 2>&1 || true)
  [ "$result" = "0 @ $2,$3" ] || fail "the frame at width $1 is not at $2,$3 but: $result"
}
printf '[Position]\nX=120\nY=90\nSizeX=420\nSizeY=480\n[Attributes]\nTitle=1\nTop=0\n' >zoetrix.ini
start square.flc
inner=$((420 - fl - fr))
expect_geometry "$x $y $inner $((inner + py))"
sleep 0.5
shows_frame "$inner" 0 "$py"
xdotool windowsize "$(window)" 900 $((300 + py))
expect_geometry "$x $y 900 $((300 + py))"
sleep 0.5
shows_frame 300 300 "$py"
# A double-click on the band beside the picture toggles the caption as well.
xdotool mousemove $((x + 20)) $((y + py + 150))
sleep 0.6
xdotool click --repeat 2 --delay 80 1
expect_geometry "120 90 900 300"
sleep 0.5
shows_frame 298 301 1  # inside the thin border
sleep 0.6
xdotool click --repeat 2 --delay 80 1
expect_geometry "$x $y 900 $((300 + py))"
xdotool key F11
expect_geometry "0 0 1024 768"
sleep 0.5
shows_frame 768 128 0
xdotool key F11
expect_geometry "$x $y 900 $((300 + py))"
close_with ctrl+q
place_window

step="retained frame fit"
# Played once, the frame left on screen fits the screen, the window again and a wider window.
printf '[Position]\nX=120\nY=90\nSizeX=420\nSizeY=480\n[Attributes]\nTitle=1\nTop=0\nOnce=1\n' >zoetrix.ini
start square.flc
expect_geometry "$x $y $inner $((inner + py))"
sleep 0.5
xdotool key F11
expect_geometry "0 0 1024 768"
sleep 0.5
shows_frame 768 128 0
xdotool key F11
expect_geometry "$x $y $inner $((inner + py))"
sleep 0.5
shows_frame "$inner" 0 "$py"
xdotool windowsize "$(window)" 900 $((300 + py))
expect_geometry "$x $y 900 $((300 + py))"
sleep 0.5
shows_frame 300 300 "$py"
close_with ctrl+q
place_window

step="maximised caption toggle"
# Maximised (a double-click on the title), caption-less and back: maximised again.
maximised() { xprop -id "$(window)" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
start one.flc
expect_geometry "$x $y $w $h"
xdotool mousemove $((x + w / 2)) $((y - ft / 2))
sleep 0.6
xdotool click --repeat 2 --delay 80 1
eventually maximised || fail "the title double-click did not maximise"
xdotool mousemove 500 400
sleep 0.6
xdotool click --repeat 2 --delay 80 1
eventually captionless || fail "no caption-less window"
sleep 0.6
xdotool click --repeat 2 --delay 80 1
eventually maximised || fail "back from caption-less, the window is not maximised: $(geometry "$(window)")"
close_with ctrl+q
place_window

step="topmost and caption-less close"
# Again: Top Most from the menu, then caption-less, then closed by the window manager. The
# caption-less window's corner and the normal window's size are kept.
start one.flc
expect_geometry "$x $y $w $h"
sleep 0.5
xdotool mousemove $((x + w / 2)) $((y + h - client / 2))
xdotool key alt+a
sleep 0.3
xdotool key m
eventually above || fail "not kept above"
expect_geometry "$x $y $w $h"
sleep 0.6
xdotool click --repeat 2 --delay 80 1
expect_geometry "120 90 $w $client"
eventually above || fail "no longer kept above once caption-less"
close_with alt+F4
expect_ini 120 90 322 244 0 1

step="topmost from the command line"
# The letter T at start-up: kept above, and exactly where the settings put it (a new style
# for a window just shown must not shift it by its frame).
place_window
start one.flc -T
expect_geometry "$x $y $w $h"
eventually above || fail "-T did not keep the window above"
sleep 0.5
expect_geometry "$x $y $w $h"
close_with alt+F4
expect_ini 120 90 322 244 1 1

step="caption-less and topmost from the command line"
# The letters M and T: two style changes right after the first show, while the window manager
# may still be taking the window in. It must end up mapped at the settings' corner, caption-less
# and kept above, and come back framed and still above on a double-click.
place_window
start one.flc MT
expect_geometry "120 90 $w $client"
eventually above || fail "MT did not keep the window above"
eventually captionless || fail "MT left the window decorated: $(xprop -id "$(window)" _MOTIF_WM_HINTS)"
sleep 0.5
expect_geometry "120 90 $w $client"
xdotool mousemove $((120 + w / 2)) $((90 + client / 2))
sleep 0.6
xdotool click --repeat 2 --delay 80 1
expect_geometry "$x $y $w $h"
captionless && fail "restored without decorations"
above || fail "no longer kept above once framed"
close_with alt+F4
expect_ini 120 90 322 244 1 1

step="keyboard shortcuts"
# Space pauses and resumes, Esc stops, Enter runs again, Ctrl+Q exits: keys typed at the window.
"$flicgen" --frames 40 --width 160 --height 100 --speed 40 moving.flc >/dev/null
start_placed moving.flc
still() {  # whether the picture stays the same for half a second
  import -window "$(window)" a.png
  sleep 0.5
  import -window "$(window)" b.png
  [ "$(compare -metric AE a.png b.png null: 2>&1 || true)" = 0 ]
}
still && fail "the animation does not play"
switches() { cat /proc/"$player"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {s += $2} END {print s}'; }
asleep() {  # whether no thread of the player ran for a second: nothing polls while it waits
  local before
  before=$(switches)
  sleep 1
  [ "$(switches)" = "$before" ]
}
xdotool key space
sleep 1.7  # past the on-screen display that the pause shows, which wakes the player once to go
still || fail "Space did not pause"
asleep || fail "paused, the player still wakes up"
xdotool key space
sleep 0.3
still && fail "Space again did not resume"
xdotool key Escape
sleep 0.3
still || fail "Esc did not stop"
asleep || fail "stopped, the player still wakes up"
xdotool key Return
sleep 0.3
still && fail "Enter did not run again"
xdotool key ctrl+q
finished
expect_ini 120 90 322 244 1 0

step="keyboard after a menu"
# File opened with the pointer and closed with Esc: that Esc does nothing else, and Space and
# Ctrl+Q reach the player again at once. With Top Most on, the same after the Edit menu.
for top in 0 1; do
  printf '[Position]\nX=120\nY=90\nSizeX=322\nSizeY=244\n[Attributes]\nTitle=1\nTop=%s\n' "$top" >zoetrix.ini
  start moving.flc
  expect_geometry "$x $y $w $h"
  [ "$top" = 1 ] && { eventually above || fail "Top=1 did not keep the window above"; }
  xdotool windowactivate --sync "$(window)" 2>/dev/null || true
  sleep 0.5
  # File, or Edit, on the menu bar above the picture.
  xdotool mousemove $((x + (top == 1 ? 60 : 15))) $((y + py / 2)) click 1
  sleep 0.4
  xdotool key Escape
  sleep 0.3
  still && fail "the Esc that closed the menu did more (Top=$top)"
  if [ "$top" = 0 ]; then
    xdotool key space
    sleep 0.3
    still || fail "Space after the menu did not pause"
  fi
  xdotool key ctrl+q
  finished
  expect_ini 120 90 322 244 1 "$top"
done

step="not a FLIC"
# A file named on the command line that is no animation: the box says so within 2 s, goes
# with Enter, and the window is left usable.
printf 'not an animation\n' >notflic.fli
rm -f zoetrix.ini  # a first start: the window and so the box centred on the screen
start notflic.fli
box=""
for _ in $(seq 20); do box=$(error_box); [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "no box for a file that is no FLIC within 2 s"
# Centred on the screen, its frame included (a box moved before the window manager had framed
# it sat a title bar's height off).
framed_centre() {  # the centre X Y of window $1 with its frame
  local x y w h l r t b
  read -r x y w h < <(geometry "$1")
  IFS=', ' read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //')
  [[ $l =~ ^[0-9]+$ && $t =~ ^[0-9]+$ ]] || return 1
  echo $((x - l + (l + w + r) / 2)) $((y - t + (t + h + b) / 2))
}
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}')
box_centred() {
  local bx by
  read -r bx by < <(framed_centre "$box") || return 1
  (( (2 * bx - screen_w) ** 2 <= 36 && (2 * by - screen_h) ** 2 <= 36 ))
}
eventually box_centred || fail "the box's centre is at $(framed_centre "$box") on a ${screen_w}x$screen_h screen"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
eventually no_error_box || fail "the box did not close"
close_with ctrl+q
# Over a small window in the screen's corner the box stays wholly on the screen.
printf '[Position]\nX=0\nY=0\nSizeX=130\nSizeY=100\n[Attributes]\nTitle=1\nTop=0\n' >zoetrix.ini
start notflic.fli
box=""
for _ in $(seq 20); do box=$(error_box); [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "no box for a file that is no FLIC within 2 s"
box_on_screen() {
  local x y w h l r t b
  read -r x y w h < <(geometry "$box")
  IFS=', ' read -r l r t b < <(xprop -id "$box" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //')
  [[ $l =~ ^[0-9]+$ && $t =~ ^[0-9]+$ ]] || return 1
  (( x - l >= 0 && y - t >= 0 && x + w + r <= screen_w && y + h + b <= screen_h ))
}
sleep 0.8  # past the box's last centring
box_on_screen || fail "the box at $(geometry "$box") goes off the ${screen_w}x$screen_h screen"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
eventually no_error_box || fail "the box did not close"
close_with ctrl+q

step="open dialog"
# Ctrl+O, a name typed (its completion list coming up) and Enter: the dialog goes and takes
# every window of its own with it, the main window has the keyboard, and Enter plays the file.
place_window
start
expect_geometry "$x $y $w $h"
xdotool windowactivate --sync "$(window)" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+o
dialog=""
for _ in $(seq 30); do dialog=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -1 || true); [ -n "$dialog" ] && break; sleep 0.1; done
[ -n "$dialog" ] || fail "Ctrl+O brought up no Open dialog"
sleep 0.5
xdotool type --delay 50 moving.fl
sleep 0.5
xdotool type c
xdotool key Return
sleep 0.8
# Top-level windows only (the window manager marks them): the client area has a window of its own.
shown=$(for id in $(xdotool search --all --onlyvisible --pid "$player" --name '' 2>/dev/null); do
  xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state' && echo "$id"
done | sort | tr '\n' ' ' || true)
[ "$shown" = "$(window) " ] || fail "after the dialog, windows of the player up: $shown (the main window: $(window))"
xdotool key Return
sleep 0.3
still && fail "Enter after the dialog did not play the file"
close_with ctrl+q

step="signals"
# SIGTERM (a session's logout), SIGINT and SIGHUP close the player as File > Exit does: the
# playback ends, the settings keep the window's new place, and the exit status is 0.
moved=60
for signal in TERM INT HUP; do
  place_window
  start moving.flc
  expect_geometry "$x $y $w $h"
  xdotool windowmove "$(window)" $((x + moved)) $((y + moved))
  expect_geometry "$((x + moved)) $((y + moved)) $w $h"
  sleep 0.3
  kill "-$signal" "$player"
  finished
  expect_ini $((120 + moved)) $((90 + moved)) 322 244 1 0
  moved=$((moved + 40))
done

step="drag and drop"
# A file dragged from another program (XDND between two X clients) onto the client area of a
# player with nothing to play starts it; a second one while it plays raises the box that says
# to stop first, and the animation goes on. The folder's blank must survive the way there.
mkdir "$work/with blank"
"$flicgen" --frames 40 --width 160 --height 100 --speed 40 "with blank/dropped.flc" >/dev/null
drag_onto_player() {  # a drag from a new source window beside the player to its client area
  local sid sx sy sw sh tx ty i status=0
  "$source" 520 120 "$work/with blank/dropped.flc" >"$work/source.out" 2>"$work/source.err" &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 50); do
    sid=$(xdotool search --onlyvisible --name '^Drag source$' 2>/dev/null | head -1 || true)
    [ -n "$sid" ] && break
    sleep 0.1
  done
  [ -n "$sid" ] || fail "no window named Drag source"
  sleep 0.3  # framed by the window manager
  read -r sx sy sw sh < <(geometry "$sid")
  sx=$((sx + sw / 2)) sy=$((sy + sh / 2)) tx=$((x + w / 2)) ty=$((y + h - client / 2))
  xdotool mousemove "$sx" "$sy"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for i in $(seq 10); do
    xdotool mousemove $((sx + (tx - sx) * i / 10)) $((sy + (ty - sy) * i / 10))
    sleep 0.05
  done
  sleep 0.3  # the player's answer to the last position is back
  xdotool mouseup 1
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the drag source did not finish: $(cat "$work/source.out" "$work/source.err")"
  wait "$pid" || status=$?
  [ "$status" = 0 ] && grep -qx 'dropped copy' "$work/source.out" ||
    fail "the drop ended with status $status: $(cat "$work/source.out" "$work/source.err")"
}
place_window
start
expect_geometry "$x $y $w $h"
sleep 0.5
still || fail "the picture changes with nothing to play"
drag_onto_player
sleep 0.3
no_error_box || fail "the dropped file raised an error box"
still && fail "the dropped file does not play"
drag_onto_player
box=""
for _ in $(seq 30); do box=$(error_box); [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "a file dropped during playback raised no box"
sleep 0.3
xprop -id "$box" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the error box can be maximised"
transient_fixed "$box" "$(printf '0x%x' "$(window)")" "the error box"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
eventually no_error_box || fail "the box did not close"
still && fail "the animation stopped after the refused drop"
close_with ctrl+q

step="a name with blanks"
# One argument, blanks and all, as a file manager passes it: the file plays.
start "$work/with blank/dropped.flc"
expect_geometry "$x $y $w $h"
sleep 0.5
no_error_box || fail "the file named with blanks raised an error box"
still && fail "the file named with blanks does not play"
close_with ctrl+q

step="next file and recent files"
# PgDn and PgUp walk the folder by name (c9 before c10, round past the text file named like an
# animation); File > Recent Files lists what the user chose (not what browsing reached), and
# plays what is chosen from it.
mkdir "$work/browse"
seed=1
for name in a b c9 c10; do
  "$flicgen" --frames 1 --width 160 --height 100 --seed $seed "$work/browse/$name.flc" >/dev/null
  seed=$((seed + 1))
done
printf 'notes, not an animation%0200d\n' 0 >"$work/browse/notes.fli"
shows() {  # shows NAME: the window comes to show frame 0 of browse/NAME.flc at its width
  rm -rf "$work/expected"
  "$tool" export "$work/browse/$1.flc" --out "$work/expected" --width "$w" --format png --frames 1 >/dev/null
  local result=""
  for _ in $(seq 20); do
    import -window "$(window)" shot.png
    result=$(compare -metric AE -subimage-search shot.png "$work/expected/frame-00000.png" null: 2>&1 || true)
    [ "${result%% *}" = 0 ] && return 0
    sleep 0.2
  done
  fail "the window does not show $1.flc (${result})"
}
start_placed "$work/browse/b.flc"
shows b
for key_file in Next:c9 Next:c10 Next:a Prior:c10; do
  xdotool key "${key_file%%:*}"
  shows "${key_file#*:}"
done
xdotool key alt+f
sleep 0.3
xdotool key r
sleep 0.3
xdotool key 1  # b, the file the command line gave: the only one chosen
shows b
expect_geometry "$x $y $w $h"
close_with ctrl+q
recent=$(sed -n '/^\[Recent\]/,/^\[/p' zoetrix.ini | grep '^File')
[ "$recent" = "File1=$work/browse/b.flc" ] || fail "[Recent] holds: $recent"
expect_ini 120 90 322 244 1 0

step="export as gif"
# Ctrl+E, a full path typed into the save dialog and Enter: the GIF is the tool's at the
# window's width, and the animation plays on.
place_window
start moving.flc
expect_geometry "$x $y $w $h"
xdotool windowactivate --sync "$(window)" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+e
eventually xdotool search --onlyvisible --name '^Export as$' >/dev/null || fail "Ctrl+E showed no save dialog"
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 10 "$work/typed.gif"
xdotool key Return
eventually test -s "$work/typed.gif" || fail "no GIF written"
eventually sh -c '! xdotool search --onlyvisible --name "^Export as$" >/dev/null' || fail "the export did not end"
"$tool" export moving.flc --format gif --out tool.gif --width "$w" >/dev/null
cmp -s typed.gif tool.gif || fail "the window's GIF differs from the tool's at width $w"
still && fail "the animation stopped after the export"
close_with ctrl+q

step="frame steps"
# Paused, the keys step through the frames: the caption names the frame shown and the window
# shows the exported frame at its width; Right on the last frame goes round to the first.
"$flicgen" --frames 40 --width 160 --height 100 --speed 40 steps.flc >/dev/null
start_placed steps.flc
"$tool" export steps.flc --out stepframes --width "$w" --format png >/dev/null
caption_is() { [ "$(xdotool getwindowname "$(window)" 2>/dev/null)" = "$1" ]; }
shows() {  # shows N: frame N on screen, and named in the caption
  eventually caption_is "Zoetrix - steps.flc - $(($1 + 1))/40" || fail "the caption says '$(xdotool getwindowname "$(window)")' for frame $1"
  sleep 1.6  # the on-screen display a step shows goes away
  import -window "$(window)" step.png
  result=$(compare -metric AE -subimage-search step.png "$(printf 'stepframes/frame-%05d.png' "$1")" null: 2>&1 || true)
  [ "${result%% *}" = 0 ] || fail "the window does not show frame $1 ($result)"
}
xdotool key space Home
shows 0
xdotool key Right Right Right Right Right
shows 5
xdotool key Left
shows 4
xdotool key End
shows 39
xdotool key Right
shows 0
xdotool key Return
eventually caption_is "Zoetrix - steps.flc" || fail "playing again, the caption does not name the file alone"
close_with ctrl+q

step="colour cycling, paused and stopped"
# Frames that change only colours: paused, the window shows the frame its caption names; resized
# while paused or stopped (smaller than the animation, then larger), it shows that frame exactly
# at the new width, as the tool exports it.
"$flicgen" --frames 30 --width 160 --height 100 --speed 40 --palette-effect cycle cycle.flc >/dev/null
start_placed cycle.flc
named_frame() {  # the frame the caption names, from 0
  local k
  k=$(xdotool getwindowname "$(window)" | sed -n 's/^Zoetrix - cycle\.flc - \([0-9]*\)\/30$/\1/p')
  [ -n "$k" ] && echo $((k - 1))
}
shows_named() {  # shows_named WIDTH: the window shows the named frame at WIDTH
  local k result
  k=$(named_frame) || fail "the caption names no frame: '$(xdotool getwindowname "$(window)")'"
  rm -rf cycleframes
  "$tool" export cycle.flc --out cycleframes --width "$1" --format png --frames $((k + 1)) >/dev/null
  for _ in $(seq 10); do
    import -window "$(window)" cycle.png
    result=$(compare -metric AE -subimage-search cycle.png "$(printf 'cycleframes/frame-%05d.png' "$k")" null: 2>&1 || true)
    [ "${result%% *}" = 0 ] && return 0
    sleep 0.2
  done
  fail "at width $1 the window does not show frame $k ($result)"
}
resize_to() {  # resize_to W H: the window's inside, menu bar included
  xdotool windowsize "$(window)" "$1" "$2"
  eventually sh -c "[ \"\$(xwininfo -id $(window) | awk '/Width:/{print \$NF}')\" = $1 ]" || fail "no resize to $1"
  sleep 0.3
}
for pause_at in 0.3 0.7; do
  xdotool key space
  eventually named_frame >/dev/null || fail "paused, the caption names no frame"
  shows_named "$w"
  xdotool key space
  sleep "$pause_at"
done
xdotool key space
eventually named_frame >/dev/null || fail "paused, the caption names no frame"
resize_to 100 200
shows_named 100
resize_to 480 480
shows_named 480
xdotool key Escape  # stopped: the frame stays, named
sleep 0.5
resize_to 100 200
shows_named 100
resize_to 400 400
shows_named 400
close_with ctrl+q

step="save and copy the frame"
# Paused on frame 7: Ctrl+S and Enter save it at the animation's own size under its default
# name, Ctrl+C puts the same picture on the clipboard as image/png, still there after playback
# goes on; Ctrl+E with a .webp name writes a WebP.
start_placed steps.flc
"$tool" export steps.flc --out ownframes --format png >/dev/null
xdotool key space Home Right Right Right Right Right Right
eventually caption_is "Zoetrix - steps.flc - 7/40" || fail "the caption says '$(xdotool getwindowname "$(window)")'"
xdotool key ctrl+s
eventually xdotool search --onlyvisible --name '^Save Frame As PNG$' >/dev/null || fail "Ctrl+S showed no save dialog"
sleep 0.3
xdotool key Return
eventually test -s steps-7.png || fail "no steps-7.png written"
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
same_picture steps-7.png ownframes/frame-00006.png || fail "steps-7.png is not frame 6 at the animation's size"
xdotool key ctrl+c
sleep 0.3
xdotool key Return
sleep 0.5
xclip -selection clipboard -t image/png -o >clip.png 2>/dev/null || fail "the clipboard offers no image/png"
same_picture clip.png ownframes/frame-00006.png || fail "the clipboard's picture is not frame 6"
xdotool key ctrl+e
eventually xdotool search --onlyvisible --name '^Export as$' >/dev/null || fail "Ctrl+E showed no save dialog"
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 10 "$work/typed.webp"
xdotool key Return
eventually test -s typed.webp || fail "no WebP written"
eventually sh -c '! xdotool search --onlyvisible --name "^Export as$" >/dev/null' || fail "the export did not end"
[ "$(head -c 4 typed.webp)" = RIFF ] && [ "$(dd if=typed.webp bs=1 skip=8 count=4 2>/dev/null)" = WEBP ] ||
  fail "typed.webp is not a WebP file"
close_with ctrl+q

step="started together with the window manager"
# A window manager that is still starting may drop the request to map a window: the player
# started at the same moment must show up all the same, where the settings put it.
kill "$wm"
wait "$wm" 2>/dev/null || true
place_window
openbox >>"$work/openbox.log" 2>&1 &
wm=$!
pids+=("$wm")
start one.flc
expect_geometry "$x $y $w $h"
close_with alt+F4
expect_ini 120 90 322 244 1 0
echo "1 passed, 0 failed"
