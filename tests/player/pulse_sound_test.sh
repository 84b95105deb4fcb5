#!/usr/bin/env bash
# The real player's sound through a PulseAudio server of the test's own (a null sink, recorded
# from its monitor): a file's samples come in order, with no gap or repeat, over the loop's seam;
# a pause is silent and playing on resumes at the sample where it stopped; with the server gone
# the player still plays and says once that it is silent. The file and the reading of the
# recording are tests/support/sound_markers.py, which reads the samples from the file itself.
# Usage: pulse_sound_test.sh ZOETRIX
# Skips (77) without pulseaudio, parec, pactl, dbus-run-session or dbus-send.
set -Eeuo pipefail
zoetrix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
markers="$here/../support/sound_markers.py"
source "$here/../support/x_desktop.sh"
x_desktop_require pulseaudio parec pactl dbus-run-session dbus-send python3
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
fail() { { echo "FAIL: $*"; [ -s "$work/err" ] && { echo "the player said:"; cat "$work/err"; }; } >&2; exit 1; }

# Inside a session bus of its own, so that the pause can be asked for over MPRIS.
if [ -z "${PULSE_SOUND_TEST_BUS:-}" ]; then
  PULSE_SOUND_TEST_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
export PULSE_SERVER="unix:$work/pulse.socket" PULSE_RUNTIME_PATH="$work/pulse" PULSE_STATE_PATH="$work/pulse"

# The sink in the file's own format, so the monitor holds the very samples; no rewinds, so the
# monitor never shows what the sink takes back.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/pulse.log" \
  -L "module-null-sink sink_name=out format=u8 rate=22050 channels=1 norewinds=1" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.socket" &
server=$!
pids+=("$server")
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$work/pulse.log")"

cd "$work"
python3 "$markers" write sound.fli --frames 30 >/dev/null  # 3 s a pass
python3 "$markers" track track.u8 sound.fli

parec -d out.monitor --format=u8 --rate=22050 --channels=1 --latency-msec=10 >rec.u8 &
recorder=$!
pids+=("$recorder")
sleep 0.5

"$zoetrix" sound.fli >"$work/out" 2>"$work/err" &
player=$!
pids+=("$player")
call() {
  dbus-send --session --type=method_call --print-reply --dest=org.mpris.MediaPlayer2.zoetrix \
    /org/mpris/MediaPlayer2 "$1" >/dev/null
}
mpris() { call "org.mpris.MediaPlayer2.Player.$1"; }
for _ in $(seq 100); do call org.freedesktop.DBus.Peer.Ping 2>/dev/null && break; sleep 0.05; done
sleep 4  # over the seam of the first pass
mpris Pause || fail "no MPRIS Pause"
sleep 2
mpris Play || fail "no MPRIS Play"
sleep 1.5
kill "$player"
wait "$player" || true
sleep 0.3
kill "$recorder"
wait "$recorder" 2>/dev/null || true

python3 "$markers" segments rec.u8 track.u8 >segments.txt
value() { sed -n "s/^$1: //p" segments.txt; }
[ "$(value unknown)" = 0 ] || fail "samples that are not the file's: $(cat segments.txt)"
[ "$(value jumps)" = 0 ] || fail "a gap or a repeat: $(cat segments.txt)"
[ "$(value first_sample)" = 0 ] || fail "the sound did not start at its first sample: $(cat segments.txt)"
[ "$(value track_runs)" = 2 ] || fail "not one silence for the pause: $(cat segments.txt)"
# More than a pass, and the pause silent for about its 2 s (1 ... 4 s, the calls take their time).
heard=$(value samples_heard)
[ "$heard" -ge $((22050 * 5)) ] || fail "only $heard samples heard: $(cat segments.txt)"
pause=$(awk '/^track/ {t++} /^silence/ && t == 1 {print $5}' segments.txt)
[ "$pause" -ge 22050 ] && [ "$pause" -le $((22050 * 4)) ] ||
  fail "the pause was silent for $pause samples: $(cat segments.txt)"

# No sound server: the same file plays, and says so once.
kill "$server"
wait "$server" 2>/dev/null || true
"$zoetrix" sound.fli >"$work/out" 2>"$work/err" &
player=$!
pids+=("$player")
sleep 2
kill -0 "$player" 2>/dev/null || fail "the player ended without a sound server"
kill "$player"
wait "$player" || true
[ "$(grep -c '^sound: none' "$work/err")" = 1 ] || fail "not one line about the silence"
echo "ok: $heard samples in order, pause of $pause samples"
