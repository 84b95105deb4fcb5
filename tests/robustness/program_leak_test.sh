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
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$sample" ] || { echo "skipped: no sample file at $sample"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# A runtime folder of its own, so that a player running elsewhere does not make this one a
# second instance; the settings file goes to the working folder.
mkdir -m 700 "$work/runtime" "$work/cwd"
export XDG_RUNTIME_DIR="$work/runtime"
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
