#!/usr/bin/env bash
# Starts the game on the current display, or says what to do when there is none.
set -euo pipefail
binary="$1"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "make run: there is no display to show the game on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "Run it from a desktop session, or under a virtual one: xvfb-run -s '-screen 0 1280x1024x24' $binary" >&2
    exit 1
fi
exec "$binary"
