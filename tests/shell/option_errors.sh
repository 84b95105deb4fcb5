#!/usr/bin/env bash
# The real player refuses a bad option with one line on stderr naming it and status 2, before
# any window (no display is needed); --help lists every option.
# Usage: option_errors.sh ZOETRIX
set -uo pipefail
zoetrix=$1
status=0
check() {  # expected-line args...
  local want=$1; shift
  local err code
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$zoetrix" "$@" 2>&1 >/dev/null); code=$?
  if [ "$code" != 2 ] || [ "$err" != "$want" ]; then
    echo "FAIL: zoetrix $* gave status $code and '$err', not 2 and '$want'"; status=1
  fi
}
check "zoetrix: unknown option '--fulscreen'" --fulscreen a.fli
check "zoetrix: --rate needs a value" a.fli --rate
check "zoetrix: --window-scale takes 0.5, 1, 2 or 3, not '5'" --window-scale 5 a.fli
help=$(env -u DISPLAY "$zoetrix" --help)
for option in --fullscreen --rate --once --frame --window-scale --integer --aspect --help --version; do
  grep -q -- "$option" <<<"$help" || { echo "FAIL: --help does not name $option"; status=1; }
done
[ "$status" = 0 ] && echo "option errors: ok"
exit $status
