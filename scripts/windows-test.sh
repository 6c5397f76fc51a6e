#!/usr/bin/env bash
# The Windows checks, under Wine:
#   1. the core and its tests cross-built with MinGW-w64 and run under Wine;
#   2. the toolkit: Qt for Windows, built once per machine (about half an hour) and cached;
#   3. the player's zip (scripts/windows-build.sh): every DLL the program and its plugins import is
#      in the zip or part of Windows;
#   4. Klikolov.exe from the unpacked zip played under Wine on its own Xvfb with real X input and
#      read back pixel by pixel (tests/windows), with the tick figures under Wine beside the native
#      program's;
#   5. the installer (Klikolov-<version>-setup.exe, built with the zip) in a fresh Wine prefix of its
#      own: installed silently, its shortcut, uninstall entry and the program's manifest checked, the
#      installed game played at 100, 200 and 150 %, and uninstalled, leaving the prefix as before
#      (tests/windows/InstallerTest.cpp).
# `make test` runs all of it. With the toolkit cached this takes a couple of minutes. Wine runs in a
# private prefix in a temporary folder. The script runs as the child of a reaper (run_reaped, from
# tests/support): Wine's server and services, which detach, come back to it, and when the script
# ends it ends them by their process ids; the folder is removed.
#
#   scripts/windows-test.sh                  all of it
#   scripts/windows-test.sh --core-only      step 1 alone (needs no toolkit; about two minutes)
#   scripts/windows-test.sh --skip-if-older  all of it where Qt's host tools are 6.8 or later;
#                                            elsewhere one line saying so, and status 0
#
# Qt for Windows is built with the machine's Qt host tools, which must be Qt 6.8 or later. Where
# they are older (Debian 12 has 6.4) all of it runs in a fresh Debian 13 root
# (scripts/release-root.sh), but for --core-only, which runs here, and --skip-if-older, with which
# `make test` leaves the Windows checks to its Debian 13 half: they run once per `make test`.
#
# The native build it plays beside Wine (and builds its test program in) is PRESET's (default).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

core_only=0 skip_if_older=0
for argument; do
    case $argument in
        --core-only) core_only=1 ;;
        --skip-if-older) skip_if_older=1 ;;
        *) echo "usage: scripts/windows-test.sh [--core-only | --skip-if-older]" >&2; exit 2 ;;
    esac
done
# The release whose Qt is 6.8, for machines whose host tools are older.
qt_release=trixie
if [ -z "${KLIKOLOV_REAPED:-}" ] && [ "$core_only" -eq 0 ] \
    && ! host_tools=$(scripts/windows-toolkit.sh --host-tools 2>/dev/null); then
    if [ "$skip_if_older" -eq 1 ]; then
        echo "windows-test: Qt's host tools here are $host_tools, older than 6.8: the Windows checks run in the Debian $qt_release half of make test, not here"
        exit 0
    fi
    echo "windows-test: Qt's host tools here are $host_tools, older than 6.8: running in a Debian $qt_release root"
    exec scripts/release-root.sh "$qt_release" sh -c 'scripts/install-deps.sh test && scripts/windows-test.sh'
fi
preset=${PRESET:-default}
build=$(cmake -DPRESET="$preset" -P cmake/PresetBinaryDir.cmake)

if [ -z "${KLIKOLOV_REAPED:-}" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake --preset "$preset" -DKLIKOLOV_BUILD_TESTS=ON >/dev/null
    cmake --build --preset "$preset" --target run_reaped >/dev/null
    KLIKOLOV_REAPED=1 exec "$build/tests/support/run_reaped" "$repo/scripts/windows-test.sh" "$@"
fi

started=$(date +%s)
say() { echo "windows-test [$(( $(date +%s) - started )) s]: $*"; }

# Wine's 64-bit loader: wine64 where Wine has one (Debian 12 and 13), else the one loader of a Wine
# that runs both kinds of program (WoW64).
for wine in /usr/lib/wine/wine64 /usr/lib/wine/wine; do
    [ -x "$wine" ] && break
done
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] && [ -x "$wineserver" ] || { echo "windows-test: Wine is missing (run scripts/install-deps.sh test)" >&2; exit 1; }
compiler=x86_64-w64-mingw32-g++-posix
tmp=$(mktemp -d "${TMPDIR:-/tmp}/klikolov-windows-XXXXXX")

# Only the commands that run Wine get its variables.
wine_env=(
    WINEPREFIX="$tmp/wine"
    WINEDEBUG=-all
    # no download prompts for .NET and the HTML engine, which nothing here uses
    WINEDLLOVERRIDES="mscoree,mshtml="
)
# The core tests find the MinGW runtime DLLs on Wine's PATH; the player's zip carries its own.
runtime_dirs=()
for dll in libstdc++-6.dll libwinpthread-1.dll; do
    runtime_dirs+=("Z:$(dirname "$(realpath "$("$compiler" -print-file-name="$dll")")")")
done
core_path="$(IFS=';'; echo "${runtime_dirs[*]}")"

# Wine's server is asked to end what serves this prefix; whatever does not go (a server that did
# not answer, say) is ended by run_reaped, by its process id, when this script has ended.
end_wine() {
    env "${wine_env[@]}" "$wineserver" -k 2>/dev/null || true
    rm -rf "$tmp"
}
trap end_wine EXIT

say "$("$wine" --version) ($wine), MinGW-w64 $("$compiler" -dumpfullversion), Qt's host tools $(scripts/windows-toolkit.sh --host-tools 2>/dev/null || true)"
say "creating a private Wine prefix (slow the first time Wine runs on a machine)"
env "${wine_env[@]}" "$wine" wineboot --init >"$tmp/wineboot.log" 2>&1 || { cat "$tmp/wineboot.log"; exit 1; }
env "${wine_env[@]}" "$wineserver" -w

say "the core and its tests, built with MinGW-w64, run under Wine"
cmake --preset mingw >/dev/null
cmake --build --preset mingw
env "${wine_env[@]}" WINEPATH="$core_path" ctest --preset mingw
if [ "$core_only" -eq 1 ]; then
    say "passed"
    exit 0
fi

scripts/windows-toolkit.sh >/dev/null

say "Klikolov.exe and the player's zip"
zip_file=$(scripts/windows-build.sh)
unzip -q "$zip_file" -d "$tmp/player"
exe=$(find "$tmp/player" -name Klikolov.exe)
[ -n "$exe" ] || { echo "windows-test: no Klikolov.exe in $zip_file" >&2; exit 1; }

# Every DLL that the program and the DLLs and plugins beside it import must be in the zip or be
# part of Windows (Wine's system folder stands in for it).
system32="$tmp/wine/drive_c/windows/system32"
missing=0
while IFS= read -r binary; do
    while IFS= read -r dll; do
        lower=${dll,,}
        # API sets (api-ms-win-*, ext-ms-*) are names Windows' loader maps onto its own DLLs.
        case $lower in api-ms-win-* | ext-ms-*) continue ;; esac
        if [ -z "$(find "$(dirname "$exe")" -maxdepth 1 -iname "$lower")" ] && [ ! -e "$system32/$lower" ]; then
            echo "windows-test: $(basename "$binary") needs $dll, which is neither in the zip nor part of Windows" >&2
            missing=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$(dirname "$exe")" -iname '*.exe' -o -iname '*.dll')
[ "$missing" -eq 0 ]

say "Klikolov.exe played under Wine on its own X server"
cmake --build --preset "$preset" --target windows_tests
env "${wine_env[@]}" KLIKOLOV_WINDOWS_EXE="$exe" KLIKOLOV_WINE="$wine" KLIKOLOV_WINESERVER="$wineserver" \
    "$build/tests/windows/windows_tests"

say "the installer in a fresh Wine prefix"
cmake --build --preset "$preset" --target installer_tests
KLIKOLOV_SETUP_EXE="${zip_file%-windows-x86_64.zip}-setup.exe" KLIKOLOV_WINDOWS_EXE="$exe" \
    KLIKOLOV_PUBLISHER="$(sed -n 's/^KLIKOLOV_AUTHOR:STRING=//p' build-windows/CMakeCache.txt)" \
    KLIKOLOV_WINE="$wine" KLIKOLOV_WINESERVER="$wineserver" "$build/tests/windows/installer_tests"

say "passed"
