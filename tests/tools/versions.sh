#!/usr/bin/env bash
# Every program answers --version with its name and the project's version, and nothing else.
# Usage: versions.sh VERSION PROGRAM...
set -euo pipefail
version=$1
shift
status=0
for program in "$@"; do
  name=$(basename "$program")
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1) || { echo "FAIL: $name --version exited $?"; status=1; continue; }
  if [ "$got" = "$name $version" ]; then echo "$got"; else echo "FAIL: $name --version said '$got'"; status=1; fi
done
exit $status
