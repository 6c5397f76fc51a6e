#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, starts the installed game under its own Xvfb,
# sees its window, and removes the package again whatever happens.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)

# Installing needs root: sudo, as the install step uses it, unless the tests already run as root.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another apt on the machine (an install, an upgrade) may hold its lock for a while: wait for it.
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# A klikolov package left installed (by hand, or by a run of this test that was killed) would hide
# what this build's package does: it goes first, and if it cannot, the test fails.
if dpkg-query -W -f='${Status}' klikolov 2>/dev/null | grep -q 'install ok installed'; then
    echo "package_test: removing the klikolov package already installed"
    apt_get remove -y -q klikolov >/dev/null
fi
if dpkg-query -W -f='${Status}' klikolov 2>/dev/null | grep -q 'install ok installed'; then
    echo "package_test: the klikolov package already installed could not be removed" >&2
    exit 1
fi

work=$(mktemp -d)
xvfb=""
game=""
installed=""
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    if [ -n "$installed" ]; then
        apt_get remove -y -q klikolov >/dev/null ||
            echo "package_test: could not remove the klikolov package" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/klikolov_*.deb)
echo "package_test: built $(basename "$deb")"
dpkg-deb -I "$deb" | grep -E '^ Depends:'

installed=yes
apt_get install -y -q "$deb" >/dev/null
test -x /usr/games/klikolov
grep -qx "Exec=/usr/games/klikolov" /usr/share/applications/io.github.klikolov.Klikolov.desktop
desktop-file-validate /usr/share/applications/io.github.klikolov.Klikolov.desktop
test -f /usr/share/applications/io.github.klikolov.Klikolov.desktop
test -f /usr/share/icons/hicolor/32x32/apps/klikolov.png
test -f /usr/share/metainfo/io.github.klikolov.Klikolov.metainfo.xml
test -f /usr/share/man/man6/klikolov.6.gz
test -f /usr/share/doc/klikolov/copyright
test -f /usr/share/doc/klikolov/changelog.gz
echo "package_test: installed"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 display <&"$fd"
mkdir -m 700 "$work/runtime"
DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" /usr/games/klikolov &
game=$!
window=$(DISPLAY=":$display" timeout 15 xdotool search --sync --name '^Klikolov!$' | head -n 1)
[ -n "$window" ]
kill -0 "$game"
echo "package_test: the installed game opened its window"

kill "$game"
wait "$game" 2>/dev/null || true
game=""
apt_get remove -y -q klikolov >/dev/null
installed=""
test ! -e /usr/games/klikolov
echo "package_test: removed again"
