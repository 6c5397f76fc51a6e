#!/usr/bin/env bash
# Ends the game RUNS times under a headless sway (Ctrl+X, "Koniec" and the close box in turn) and
# prints how many runs hung and how long ending took. Needs the tests build (build-tests): `make check`
# or `cmake --workflow --preset tests` first.
set -euo pipefail
runs="${1:-50}"
build="${BUILD_DIR:-build-tests}"
KLIKOLOV_EXIT_RUNS="$runs" "$build/tests/desktop/desktop_tests" --gtest_filter='*EveryWayOfEnding*/sway'
