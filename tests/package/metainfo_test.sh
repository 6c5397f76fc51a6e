#!/usr/bin/env bash
# The AppStream metadata as built validates pedantically with nothing said but what must be said,
# and a software centre's catalogue can be composed from the installed tree (metadata, desktop entry
# and icons together).
# Usage: metainfo_test.sh METAINFO BUILD_DIR HOMEPAGE (HOMEPAGE: the build's KLIKOLOV_HOMEPAGE, maybe empty)
set -euo pipefail
metainfo=$1
build_dir=$(cd "$2" && pwd)
homepage=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the validator must say, and nothing else: the capital letter in the id (pedantic; the id is
# also the desktop entry's name and the app id desktops match the game's windows by); from AppStream
# 1.0 on, that there is no homepage when the build names none; before 1.0, that it does not know
# the <developer> element, 1.0's form of the developer's name.
id=io.github.klikolov.Klikolov
expected=("P: cid-contains-uppercase-letter $id")
version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
if [ "${version%%.*}" -ge 1 ]; then
    [ -n "$homepage" ] || expected+=("W: url-homepage-missing")
else
    expected+=("I: unknown-tag developer")
fi

appstreamcli validate --pedantic --no-net --no-color "$metainfo" > "$work/validate.txt" || true
cat "$work/validate.txt"
grep -q 'Validation' "$work/validate.txt"   # it ran to its end
said=$(sed -nE 's/^([EWIP]): [^ ]+: (.*)$/\1: \2/p' "$work/validate.txt" | sort)
if [ "$said" != "$(printf '%s\n' "${expected[@]}" | sort)" ]; then
    printf 'metainfo_test: AppStream %s should have said only:\n' "$version" >&2
    printf '  %s\n' "${expected[@]}" >&2
    exit 1
fi

cmake --install "$build_dir" --prefix "$work/root/usr" >/dev/null
appstreamcli compose --no-net --no-color --origin=klikolov --prefix=/usr \
    --result-root="$work/catalogue" "$work/root" | tee "$work/compose.txt"
catalogue="$work/catalogue/usr/share/swcatalog/xml/klikolov.xml.gz"
zcat "$catalogue" | grep -q "<id>$id</id>"
zcat "$catalogue" | grep -q '<icon type="cached"'
echo "metainfo_test: composed the catalogue: $(zcat "$catalogue" | grep -c '<component type=') component"
