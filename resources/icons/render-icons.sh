#!/usr/bin/env bash
# Renders the Klikolov! PNG and ICO icon files from the SVG drawings next to this script.
#
# Needs ImageMagick ("convert"). The results are kept in the repository, so building
# the game does not need ImageMagick; run this again only after changing an SVG.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

command -v convert >/dev/null 2>&1 || {
    echo "render-icons.sh: ImageMagick 'convert' was not found" >&2
    exit 1
}

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# render SVG SIZE OUT: draws the 256-unit SVG at 1024 x 1024, then averages it down
# to SIZE x SIZE, and writes 8-bit RGBA without time stamps (so reruns give equal files).
render() {
    convert -background none -density 384 "$1" \
        -filter box -resize "$2x$2" \
        -strip -define png:exclude-chunk=date,time \
        "PNG32:$3"
}

# ico OUT PNG...: packs ready rendered sizes into one Windows icon file.
ico() {
    local out="$1"
    shift
    convert "$@" "$out"
}

for size in 16 32 48 256; do
    render klikolov.svg "$size" "$tmp/klikolov-$size.png"
done
for size in 16 32 48; do
    render pomoc.svg "$size" "$tmp/pomoc-$size.png"
done

for size in 32 48 256; do
    cp "$tmp/klikolov-$size.png" "klikolov-$size.png"
done
for size in 16 32 48; do
    cp "$tmp/pomoc-$size.png" "pomoc-$size.png"
done

ico klikolov.ico "$tmp"/klikolov-{16,32,48,256}.png
ico pomoc.ico "$tmp"/pomoc-{16,32,48}.png

echo "render-icons.sh: wrote klikolov-{32,48,256}.png pomoc-{16,32,48}.png klikolov.ico pomoc.ico"
