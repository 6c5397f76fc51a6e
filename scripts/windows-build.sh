#!/usr/bin/env bash
# Builds Klikolov.exe for 64-bit Windows from the same sources, against the Qt for Windows that
# scripts/windows-toolkit.sh builds (about half an hour the first time on a machine, then cached),
# and packs it as a zip a Windows player unpacks and runs: the program, the Qt DLLs, the platform
# and style plugins and the MinGW runtime, laid out as windeployqt lays them out:
#
#   Klikolov-<version>/Klikolov.exe, Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll,
#                      libgcc_s_seh-1.dll, libstdc++-6.dll, libwinpthread-1.dll,
#                      platforms/qwindows.dll, styles/<the style plugins Qt has built>
#                      (Qt 6.8: qmodernwindowsstyle.dll)
#
# From the same folder it builds the installer, Klikolov-<version>-setup.exe, beside the zip
# (scripts/windows-installer.sh). Prints the zip's path. With the toolkit cached this takes about
# half a minute.
#
# Qt for Windows is built with this machine's Qt host tools (moc, rcc, uic), which must be Qt 6.8
# or later. Where they are older (Debian 12 has 6.4) the whole build runs in a fresh Debian 13
# root (scripts/release-root.sh, which keeps the toolkit in this machine's cache), and the zip,
# the installer and the folder they were packed from are brought back into build-windows.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

build=build-windows
# The release whose Qt is 6.8, for machines whose host tools are older.
qt_release=trixie
if ! host_tools=$(scripts/windows-toolkit.sh --host-tools 2>/dev/null); then
    echo "windows-build: Qt's host tools here are $host_tools, older than 6.8: building in a Debian $qt_release root" >&2
    back=$(mktemp -d "${TMPDIR:-/tmp}/klikolov-windows-XXXXXX")
    trap 'rm -rf "$back"' EXIT
    scripts/release-root.sh --bring-back "$build" "$back" "$qt_release" make windows >&2
    zip_name=$(cd "$back" && ls -- *-windows-x86_64.zip)
    rm -rf "$build"
    mkdir -p "$build"
    cp -a "$back/deploy" "$back/$zip_name" "$back/${zip_name%-windows-x86_64.zip}-setup.exe" "$build/"
    echo "windows-build: brought back $build/$zip_name and its installer from the Debian $qt_release root" >&2
    echo "$repo/$build/$zip_name"
    exit 0
fi

qt=$(scripts/windows-toolkit.sh | tail -n 1)
export KLIKOLOV_WINDOWS_QT="$qt"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake --preset windows -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
cmake --build --preset windows --target klikolov >&2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="Klikolov-$version"
stage="$build/deploy"
rm -rf "$stage"
mkdir -p "$stage/$name/platforms" "$stage/$name/styles"

cp "$build/Klikolov.exe" "$stage/$name/"
for dll in Qt6Core Qt6Gui Qt6Widgets; do
    cp "$qt/bin/$dll.dll" "$stage/$name/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/$name/platforms/"
# The native look: whichever style plugins this Qt has (6.4: qwindowsvistastyle, 6.7 and later:
# qmodernwindowsstyle).
styles=("$qt"/plugins/styles/*.dll)
[ -e "${styles[0]}" ] || { echo "windows-build: $qt/plugins/styles holds no style plugin" >&2; exit 1; }
cp "${styles[@]}" "$stage/$name/styles/"
compiler=x86_64-w64-mingw32-g++-posix
for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    cp "$(realpath "$("$compiler" -print-file-name="$dll")")" "$stage/$name/"
done
# Symbols are of no use to a player; the zip is a third of the size without them.
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name"/*.exe "$stage/$name"/*.dll "$stage/$name"/*/*.dll

zip_file="$repo/$build/$name-windows-x86_64.zip"
rm -f "$zip_file"
(cd "$stage" && find "$name" -exec touch -d 2000-01-01T00:00:00Z {} + && zip -q -X -r -9 "$zip_file" "$name")
echo "windows-build: $(du -h "$zip_file" | cut -f1) $zip_file" >&2

# The installer's publisher is the author the "Autor" window names.
author=$(sed -n 's/^KLIKOLOV_AUTHOR:STRING=//p' "$build/CMakeCache.txt")
setup=$(scripts/windows-installer.sh "$stage/$name" "$version" "$author" "$build/$name-setup.exe")
echo "windows-build: $(du -h "$setup" | cut -f1) $setup" >&2
echo "$zip_file"
