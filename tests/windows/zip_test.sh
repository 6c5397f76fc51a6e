#!/usr/bin/env bash
# The player's zip, unpacked afresh into FOLDER as a player unpacks it: it holds Klikolov.exe, and
# every DLL that the program and the DLLs and plugins beside it import is in the zip or part of
# Windows (the system folder of the Wine prefix at $WINEPREFIX stands in for it).
#   zip_test.sh ZIP FOLDER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: zip_test.sh ZIP FOLDER" >&2; exit 2; }
zip_file=$1 folder=$2
rm -rf "$folder"
mkdir -p "$folder"
unzip -q "$zip_file" -d "$folder"
exe=$(find "$folder" -name Klikolov.exe)
[ -n "$exe" ] || { echo "zip_test: no Klikolov.exe in $zip_file" >&2; exit 1; }

system32="${WINEPREFIX:?}/drive_c/windows/system32"
[ -d "$system32" ] || { echo "zip_test: $system32 is missing" >&2; exit 1; }
missing=0
while IFS= read -r binary; do
    while IFS= read -r dll; do
        lower=${dll,,}
        # API sets (api-ms-win-*, ext-ms-*) are names Windows' loader maps onto its own DLLs.
        case $lower in api-ms-win-* | ext-ms-*) continue ;; esac
        if [ -z "$(find "$(dirname "$exe")" -maxdepth 1 -iname "$lower")" ] && [ ! -e "$system32/$lower" ]; then
            echo "zip_test: $(basename "$binary") needs $dll, which is neither in the zip nor part of Windows" >&2
            missing=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$(dirname "$exe")" -iname '*.exe' -o -iname '*.dll')
[ "$missing" -eq 0 ]
echo "zip_test: $exe and every DLL it needs"
