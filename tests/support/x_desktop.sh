# Sourced by the scripts that drive programs on a real X server. Gives a scratch folder ($work)
# and a pids array whose processes are killed when the script ends, then, from x_desktop_start,
# an Xvfb display (DISPLAY), openbox ($wm) and a runtime folder of its own (XDG_RUNTIME_DIR), so
# that a copy of the player running elsewhere does not make the one started here a second.

# x_desktop_require TOOL...: skips the script (77) when one is not installed.
x_desktop_require() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "skipped: $t is not installed"; exit 77; }
  done
}

work=$(mktemp -d)
pids=()
x_desktop_cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap x_desktop_cleanup EXIT

# x_desktop_window: the id of the player's visible main window, waiting up to 5 s for it (a style
# change makes a new one); fails when there is none.
x_desktop_window() {
  local id _
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name '^Zoetrix( - .+)?$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# x_server_start [SCREEN]: the X server alone (1024x768x24 unless given), in DISPLAY.
x_server_start() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  local _
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
}

# x_desktop_start [SCREEN]: the display with openbox on it.
x_desktop_start() {
  x_server_start "$@"
  # A session bus of our own: without one, the program's D-Bus library would launch a bus for
  # this display that outlives the test.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-daemon >/dev/null; then
    local bus
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) || bus=""
    if [ -n "$bus" ]; then
      export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
      pids+=("$(sed -n 2p <<<"$bus")")
    fi
  fi
  openbox >"$work/openbox.log" 2>&1 &
  wm=$!
  pids+=("$wm")
  sleep 1
}
