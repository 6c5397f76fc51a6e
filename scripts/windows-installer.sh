#!/usr/bin/env bash
# Builds the Windows installer (packaging/windows/klikolov.nsi) with Debian's NSIS from a folder
# laid out as the player's zip: every file in it is installed, and the uninstaller deletes exactly
# these files by name. scripts/windows-build.sh calls it with the zip's folder.
#
#   scripts/windows-installer.sh FOLDER VERSION PUBLISHER SETUP.EXE
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 4 ] || { echo "usage: $0 FOLDER VERSION PUBLISHER SETUP.EXE" >&2; exit 2; }
folder=$(realpath "$1")
version=$2
publisher=$3
setup=$(realpath -m "$4")

# Text as NSIS reads it between double quotes: $ and " escaped.
escaped() {
    local text=${1//\$/\$\$}
    printf '%s' "${text//\"/\$\\\"}"
}
quoted() { printf '"%s"' "$(escaped "$1")"; }
# A path below the folder (./platforms/qwindows.dll), quoted as the same path below $INSTDIR.
below() {
    local path=${1#.}
    printf '"$INSTDIR%s"' "$(escaped "${path//\//\\}")"
}

payload=$(mktemp --suffix=.nsh)
trap 'rm -f "$payload"' EXIT
{
    echo "!define VERSION $(quoted "$version")"
    echo "!define PUBLISHER $(quoted "$publisher")"
    echo "!define ICON $(quoted "$repo/resources/icons/klikolov.ico")"
    echo "!define OUTFILE $(quoted "$setup")"
    echo '!macro InstallFiles'
    while IFS= read -r dir; do
        echo "    SetOutPath $(below "$dir")"
        while IFS= read -r file; do
            echo "    File $(quoted "$folder/${file#./}")"
        done < <(cd "$folder" && find "$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort)
    done < <(cd "$folder" && find . -type d | LC_ALL=C sort)
    echo '!macroend'
    echo '!macro UninstallFiles'
    while IFS= read -r file; do
        echo "    Delete $(below "$file")"
    done < <(cd "$folder" && find . -type f | LC_ALL=C sort)
    # Deepest first; the folder itself goes last, after the uninstaller.
    while IFS= read -r dir; do
        echo "    RMDir $(below "$dir")"
    done < <(cd "$folder" && find . -mindepth 1 -type d | LC_ALL=C sort -r)
    echo '!macroend'
} >"$payload"

makensis -V2 -INPUTCHARSET UTF8 -DPAYLOAD="$payload" "$repo/packaging/windows/klikolov.nsi" >&2
echo "$setup"
