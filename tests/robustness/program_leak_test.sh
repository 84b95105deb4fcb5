#!/usr/bin/env bash
# The whole program under LeakSanitizer: started on a file, playing, stopped and closed through
# its menu as a person would (Action > Stop, File > Exit), on an X server with a window manager.
# The offscreen platform cannot be used: nothing outside the program can reach its menu there.
# Qt's own one-time allocations stay reachable and need no suppression here; LSAN_OPTIONS from
# the caller is passed on. Usage: program_leak_test.sh PROGRAM SAMPLE. Skips (77) without the
# tools or the sample file.
set -euo pipefail
program=$1
sample=$2
source "$(dirname "$0")/../support/x_desktop.sh"
x_desktop_require Xvfb openbox xdotool
[ -f "$sample" ] || { echo "skipped: no sample file at $sample"; exit 77; }
x_desktop_start

# The settings file goes to a working folder of its own.
mkdir "$work/cwd"
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
export ASAN_OPTIONS="detect_leaks=1"
# A private session bus, so that the peer bridge runs too and no bus is started for the display.
bus=()
command -v dbus-run-session >/dev/null && bus=(dbus-run-session --)
(cd "$work/cwd" && exec "${bus[@]}" "$program" "$sample") >"$work/out" 2>"$work/err" &
player=$!
pids+=($player)

wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name '^Zoetrix' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "FAIL: no window appeared"; cat "$work/err"; exit 1; }
sleep 3  # playing
# Not --sync: openbox activates the window but the wait for it can take seconds.
xdotool windowactivate "$wid" 2>/dev/null || true
sleep 0.5
menu() { xdotool key "alt+$1"; sleep 0.4; xdotool key "$2"; sleep 0.6; }
menu a s  # Action > Stop
menu f x  # File > Exit

status=0
for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$player" 2>/dev/null; then
  echo "FAIL: the program did not end after File > Exit"
  exit 1
fi
wait "$player" || status=$?
sed "s/^/  program: /" "$work/err"
if grep -q 'ERROR: LeakSanitizer' "$work/err"; then
  echo "FAIL: leaks (above)"
  exit 1
fi
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; exit 1; }
[ -s "$work/cwd/zoetrix.ini" ] || { echo "FAIL: no settings saved on close"; exit 1; }
echo "1 passed, 0 failed"
