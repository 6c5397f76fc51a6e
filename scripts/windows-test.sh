#!/usr/bin/env bash
# The Windows tests under Wine: ctest's label windows in the tests build (tests/windows), i.e. the
# core and its tests cross-built with MinGW-w64, Klikolov.exe from the player's zip played on its
# own X server, and the installer in a fresh Wine prefix, installed, played at 100, 200 and 150 %
# and uninstalled. ctest sets up what they need as fixtures (the Wine prefix, the builds, and Qt for
# Windows, built once per machine by scripts/windows-toolkit.sh: about an hour of CPU time the first
# time). Options go to ctest:
#
#   scripts/windows-test.sh                    all of it
#   scripts/windows-test.sh -R windows_game    the game from the zip alone (and what it needs)
#
# What ctest cannot do is here: Qt for Windows is built with this machine's Qt host tools, which
# must be Qt 6.8 or later. Where they are older (Debian 12 has 6.4) the tests build, and ctest
# there, run in a fresh Debian 13 root (scripts/release-root.sh, which keeps the toolkit in this
# machine's cache). The core's tests alone run anywhere: `ctest --preset tests -R windows_core`.
set -euo pipefail
cd "$(dirname "$0")/.."

# The release whose Qt is 6.8, for machines whose host tools are older.
qt_release=trixie
if ! host_tools=$(scripts/windows-toolkit.sh --host-tools 2>/dev/null); then
    echo "windows-test: Qt's host tools here are $host_tools, older than 6.8: running in a Debian $qt_release root"
    exec scripts/release-root.sh "$qt_release" sh -c 'scripts/install-deps.sh test && scripts/windows-test.sh "$@"' sh "$@"
fi
cmake --preset tests >/dev/null
cmake --build --preset tests
exec ctest --preset tests -L windows "$@"
