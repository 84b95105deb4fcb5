#!/bin/sh
# Runs a test program on a private session bus of its own; 77 (skipped) without the tools.
for tool in dbus-run-session playerctl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: skipped"
    exit 77
  fi
done
exec timeout 240 dbus-run-session -- "$@"
