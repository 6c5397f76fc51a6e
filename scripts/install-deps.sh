#!/usr/bin/env bash
# Installs with apt exactly the Debian packages that building, running and testing Klikolov! need,
# and only those that are missing. Safe to run again and again.
set -euo pipefail

packages=(
    # building
    cmake ninja-build g++ make pkg-config
    qt6-base-dev libgl-dev
    # the font the windows are drawn in: Liberation Sans, whose letter widths the layout is made for
    fonts-liberation2
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the window tests stand in for a screen reader through Qt's platform interface
    qt6-base-private-dev
    # fuzzing the game's event sequences: clang and its libFuzzer
    clang libclang-rt-14-dev
    # the analysers run over our sources: clang-tidy and clazy (both on clang 14), jq for the build's
    # compile commands
    clang-tidy-14 clazy jq
    # whole-program tests: a virtual X server, real input and screenshots
    xvfb xauth xdotool x11-utils imagemagick libx11-dev libxtst-dev libxext-dev
    # ... under real X window managers (xfwm4 keeps its settings behind a private session bus)
    openbox xfwm4 xfconf dbus-daemon
    # ... and on Wayland: Qt's Wayland platform, a headless compositor with a plain background, its
    # screenshots, and the tests' own virtual pointer and keyboard
    qt6-wayland sway swaybg grim libwayland-dev libwayland-bin libxkbcommon-dev xkb-data
    # ... and under GNOME: a headless GNOME Shell (Debian's default desktop), driven and read over
    # its session bus with gdbus (libglib2.0-bin, below)
    gnome-shell
    # ... and under KDE Plasma's compositor: headless KWin with Breeze's title bars (without them
    # windows have none), its fake-input protocol for the tests' input, and libdbus for its
    # screenshots, scripts and the tests' own session bus
    kwin-wayland kwin-style-breeze plasma-wayland-protocols libdbus-1-dev
    # what a screen reader hears: the accessibility bus, Debian's AT-SPI client for Python, and
    # gdbus to announce a reader on that bus
    at-spi2-core python3-pyatspi libglib2.0-bin
    # whole-program test of what the game touches: files, programs, sockets (its session bus: above)
    strace
    # the Debian package and the desktop files' checks: hardening flags, lintian, hardening-check
    # (in devscripts), the manual page's rendering, AppStream validation and composition
    dpkg-dev file desktop-file-utils appstream appstream-compose lintian devscripts man-db
    # Windows: MinGW-w64 cross compilers (C for Qt's bundled libraries, C++, windres), GoogleTest's
    # sources to build for Windows, Qt's host tools and dpkg-source for building Qt for Windows from
    # Debian's source package, Wine to run what is built, zip for the player's download
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    googletest qt6-base-dev-tools xz-utils patch wine64 zip unzip
    # ... and NSIS for the Windows installer (64-bit stubs), built by `make windows` and run under Wine
    nsis
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages are installed."
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
