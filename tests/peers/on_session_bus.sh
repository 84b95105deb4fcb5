#!/bin/sh
# Runs a test program on a private session bus of its own; 77 (skipped) without dbus-run-session.
if ! command -v dbus-run-session >/dev/null 2>&1; then
  echo "dbus-run-session not found: skipped"
  exit 77
fi
exec timeout 240 dbus-run-session -- "$@"
