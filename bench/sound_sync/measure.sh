#!/usr/bin/env bash
# How late each frame's picture appears after the start of its sound, measured from outside: a
# private X server with openbox and a private PulseAudio server with a null sink in the file's
# own format; the sink's monitor is recorded while one pixel of the player's window is watched,
# both against CLOCK_MONOTONIC. The file (tests/support/sound_markers.py) has a colour and a
# noise of its own for every frame, so each recorded sample and each picture names its place.
# Usage: bench/sound_sync/measure.sh SECONDS PLAYER [ARGS...]   (the file's path is appended)
#   e.g. bench/sound_sync/measure.sh 20 build/app/zoetrix
#        bench/sound_sync/measure.sh 12 mpv --no-config --vo=x11 --ao=pulse
# NORWINDS=0 keeps the sink's rewinds (the monitor then shows what a rewind takes back).
set -Eeuo pipefail
seconds=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
player=("$@")
[ -x "${player[0]}" ] && player[0]=$(realpath "${player[0]}")

cc -O2 -o "$work/pixel_watch" "$here/pixel_watch.c" -lX11
cc -O2 -o "$work/monitor_record" "$here/monitor_record.c" -lpulse-simple -lpulse
python3 "$here/../../tests/support/sound_markers.py" write "$work/sound.fli" --frames 150 >/dev/null
python3 "$here/../../tests/support/sound_markers.py" track "$work/track.u8" "$work/sound.fli"

export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME" "$work/wd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$work/pulse.socket" PULSE_RUNTIME_PATH="$work/pulse" PULSE_STATE_PATH="$work/pulse"
rewinds="norewinds=1"
[ "${NOREWINDS:-1}" = 0 ] && rewinds=""
pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  -L "module-null-sink sink_name=out format=u8 rate=22050 channels=1 $rewinds" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.socket" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1

# The recorder first, so the sink runs at its latency before the player starts.
"$work/monitor_record" $((seconds + 5)) "$work/rec.u8" out.monitor >"$work/rec.log" &
recorder=$!
pids+=("$recorder")
sleep 2
(cd "$work/wd" && exec "${player[@]}" "$work/sound.fli") >/dev/null 2>&1 &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 200); do
  window=$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.02
done
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
"$work/pixel_watch" "$window" $((WIDTH / 2)) $((HEIGHT / 2)) "$seconds" >"$work/pixels.log"
kill "$pid"
wait "$pid" 2>/dev/null || true
wait "$recorder" || true
python3 "$here/lateness.py" "$work/rec.u8" "$work/rec.log" "$work/pixels.log" "$work/track.u8" 150
