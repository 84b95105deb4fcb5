#!/usr/bin/env bash
# Runs a test program against an X server of its own. Usage: x_server_run.sh PROGRAM [ARG...].
# Skips (77) without Xvfb.
set -euo pipefail
source "$(dirname "$0")/x_desktop.sh"
x_desktop_require Xvfb
x_server_start
"$@"
