#!/usr/bin/env bash
# Builds Klikolov.exe for 64-bit Windows from the same sources, against the Qt for Windows that
# scripts/windows-toolkit.sh builds (about half an hour the first time on a machine, then cached),
# and packs it as a zip a Windows player unpacks and runs: the program, the Qt DLLs, the platform
# and style plugins and the MinGW runtime, laid out as windeployqt lays them out:
#
#   Klikolov-<version>/Klikolov.exe, Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll,
#                      libgcc_s_seh-1.dll, libstdc++-6.dll, libwinpthread-1.dll,
#                      platforms/qwindows.dll, styles/qwindowsvistastyle.dll
#
# From the same folder it builds the installer, Klikolov-<version>-setup.exe, beside the zip
# (scripts/windows-installer.sh). Prints the zip's path. With the toolkit cached this takes about
# half a minute.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

qt=$(scripts/windows-toolkit.sh | tail -n 1)
export KLIKOLOV_WINDOWS_QT="$qt"

build=build-windows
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
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/$name/styles/"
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
