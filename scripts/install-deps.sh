#!/usr/bin/env bash
# Installs with apt the Debian packages Klikolov! needs, only those that are missing. Safe to run
# again and again; it says what it installs.
#
#   scripts/install-deps.sh run    what building, running and packaging the game need
#                                  (make build, make run, make package)
#   scripts/install-deps.sh test   that and everything the tests, analysers, fuzzing, benchmarks
#                                  and the Windows build need (make test and the other commands)
set -euo pipefail

# Building, running and packaging the game.
run_packages=(
    cmake ninja-build g++ make pkg-config
    qt6-base-dev libgl-dev
    # the font the windows are drawn in: Liberation Sans, whose letter widths the layout is made for
    fonts-liberation2
    # Debian's hardening flags for the build (dpkg-buildflags), and the package's library
    # dependencies (dpkg-shlibdeps, which reads the program's type with file)
    dpkg-dev file
)

# Everything else, for the checks. One package (or a few that belong together) per purpose, with
# the reason on the comment line above it.
test_packages=(
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the window tests stand in for a screen reader through Qt's platform interface
    qt6-base-private-dev
    # fuzzing the game's event sequences: clang and its libFuzzer (Debian's default clang, whatever
    # its version)
    clang libclang-rt-dev
    # the analysers the analysis build runs as it compiles: clang-tidy and clazy (on that clang)
    clang-tidy clazy
    # whole-program tests: a virtual X server, real input and screenshots
    xvfb xauth xdotool x11-utils imagemagick libx11-dev libxtst-dev libxext-dev
    # ... under real X window managers (xfwm4 keeps its settings behind a private session bus)
    openbox xfwm4 xfconf dbus-daemon
    # ... and on Wayland: Qt's Wayland platform, a headless compositor with a plain background, its
    # screenshots, and the tests' own virtual pointer and keyboard
    qt6-wayland sway swaybg grim libwayland-dev libwayland-bin libxkbcommon-dev xkb-data
    # ... and under GNOME: a headless GNOME Shell (Debian's default desktop) with its X server, which
    # the game runs on there, driven and read over its session bus with gdbus (libglib2.0-bin, below)
    gnome-shell xwayland
    # ... and under KDE Plasma's compositor: headless KWin with Breeze's title bars (without them
    # windows have none), its fake-input protocol for the tests' input, and libdbus for its
    # screenshots, scripts and the tests' own session bus
    kwin-wayland kwin-style-breeze plasma-wayland-protocols libdbus-1-dev
    # what a screen reader hears: the accessibility bus, Debian's AT-SPI client for Python, and
    # gdbus to announce a reader on that bus
    at-spi2-core python3-pyatspi libglib2.0-bin
    # whole-program test of what the game touches: files, programs, sockets (its session bus: above)
    strace
    # the Debian package and the desktop files' checks: lintian, hardening-check (in devscripts),
    # the manual page's rendering, AppStream validation and composition
    desktop-file-utils appstream appstream-compose lintian devscripts man-db
    # Windows: MinGW-w64 cross compilers (C for Qt's bundled libraries, C++, windres), GoogleTest's
    # sources to build for Windows, Qt's host tools and dpkg-source for building Qt for Windows from
    # Debian's source package, Wine to run what is built, zip for the player's download
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    googletest qt6-base-dev-tools xz-utils patch zip unzip
    # (Debian 12 and 13 name 64-bit Wine wine64; later releases have it in wine alone)
    'wine64|wine'
    # ... and NSIS for the Windows installer (64-bit stubs), built by `make windows` and run under Wine
    nsis
    # the checks again in a fresh root of the other supported Debian release (scripts/release-root.sh),
    # as root or, through a user namespace, as any user with subordinate ids
    mmdebstrap uidmap
    # --- the browser game (make web) and its tests ---
    # Debian's emscripten; fontTools (with Brotli for WOFF2) to subset the font the page embeds
    emscripten python3-fonttools python3-brotli
    # Debian's Chromium for the tests, which npm's playwright-core and axe-core drive and read
    # (installed by the tests with npm ci); xdotool and Xvfb above give them real X key presses
    chromium nodejs npm
)

case "${1:-}" in
    run) set_name="the run set (building, running and packaging the game)"; packages=("${run_packages[@]}") ;;
    test) set_name="the run and test sets (the game and all its checks)"; packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: scripts/install-deps.sh run|test" >&2; exit 2 ;;
esac

# A name `a|b` is the first of those the release has: installed already, or else the first apt
# can install (asked once the package lists are fresh).
# A name is installed when a package of that name is, or when an installed package provides it (a
# Node.js from elsewhere than Debian brings its own npm, and Debian's npm would conflict with it).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null \
    | sed -n 's/^ii *|//p' | tr ',' '\n' | sed 's/(.*)//; s/:any//; s/ //g' | sort -u | tr '\n' ' ')"
installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ] || [[ "$provided" == *" $1 "* ]]
}
# (The output is read whole: `grep -q` in a pipeline would stop reading early, and pipefail would
# take the writer's broken pipe for a failure.)
candidate() { apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p'; }
missing=()
for p in "${packages[@]}"; do
    IFS='|' read -r -a choices <<<"$p"
    found=
    for choice in "${choices[@]}"; do
        if installed "$choice"; then found=1; break; fi
    done
    [ -n "$found" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages of $set_name are installed."
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another apt (an unattended upgrade, a second build) may hold the lock for a while: wait for it.
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=600 "$@"; }
apt_get update -q
# Each name becomes the first of its alternatives that the release has. A release that has none of
# them (Debian testing drops packages now and then) is said so, and the checks that need it fail
# on their own, saying what is missing; everything else is installed.
names=() unavailable=()
for p in "${missing[@]}"; do
    IFS='|' read -r -a choices <<<"$p"
    name=
    for choice in "${choices[@]}"; do
        version=$(candidate "$choice")
        if [ -n "$version" ] && [ "$version" != "(none)" ]; then name=$choice; break; fi
    done
    if [ -n "$name" ]; then names+=("$name"); else unavailable+=("$p"); fi
done
if [ ${#unavailable[@]} -gt 0 ]; then
    echo "install-deps: this release has no package ${unavailable[*]}: the checks that need it will fail" >&2
fi
[ ${#names[@]} -gt 0 ] || exit 0
echo "install-deps: $set_name: installing ${names[*]} (and what they depend on)"
DEBIAN_FRONTEND=noninteractive apt_get install -y -q --no-install-recommends "${names[@]}"
