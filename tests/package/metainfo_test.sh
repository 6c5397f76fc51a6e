#!/usr/bin/env bash
# The AppStream metadata validates pedantically, and a software centre's catalogue can be composed
# from the installed tree (metadata, desktop entry and icons together).
# Usage: metainfo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The one hint allowed: the capital letter in the id, which is also the desktop entry's name and
# the app id desktops match the running game's windows by.
appstreamcli validate --pedantic --no-net --no-color \
    "$source_dir/resources/io.github.klikolov.Klikolov.metainfo.xml" | tee "$work/validate.txt"
if grep -E '^[EWIP]: ' "$work/validate.txt" | grep -qv ' cid-contains-uppercase-letter '; then
    echo "metainfo_test: the metadata has issues" >&2
    exit 1
fi

cmake --install "$build_dir" --prefix "$work/root/usr" >/dev/null
appstreamcli compose --no-net --no-color --origin=klikolov --prefix=/usr \
    --result-root="$work/catalogue" "$work/root" | tee "$work/compose.txt"
catalogue="$work/catalogue/usr/share/swcatalog/xml/klikolov.xml.gz"
zcat "$catalogue" | grep -q '<id>io.github.klikolov.Klikolov</id>'
zcat "$catalogue" | grep -q '<icon type="cached"'
echo "metainfo_test: composed the catalogue: $(zcat "$catalogue" | grep -c '<component type=') component"
