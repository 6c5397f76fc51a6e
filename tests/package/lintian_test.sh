#!/usr/bin/env bash
# Builds the Debian package and judges it as Debian would: lintian, pedantic, finds no error, no
# warning and no informational tag that the package does not explain in its overrides; and
# hardening-check finds the hardening features in the packaged program.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/klikolov_*.deb)
echo "lintian_test: built $(basename "$deb")"

# Pedantic tags (P:) are shown for the record; errors, warnings and info tags fail the test. Lintian
# says which by its exit code: 0 content, 1 a tag at one of those levels, anything else it did not
# finish (or is not there at all), which fails the test too.
status=0
lintian --allow-root --pedantic --display-info --tag-display-limit 0 --fail-on error,warning,info "$deb" \
    > "$work/lintian.txt" 2>&1 || status=$?
cat "$work/lintian.txt"
if [ "$status" -eq 1 ] || grep -qE '^[EWI]: ' "$work/lintian.txt"; then
    echo "lintian_test: lintian has errors, warnings or unexplained info tags" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "lintian_test: lintian did not run to its end (exit status $status)" >&2
    exit 1
fi
echo "lintian_test: lintian is content"

dpkg-deb -x "$deb" "$work/root"
# Control-flow protection cannot be there on Debian 12 or 13, whose C start files (crt1.o) lack its
# mark (every program there fails that line). Branch protection is AArch64's: hardening-check from
# Debian 13 on asks for it on every architecture, and knows a switch to leave it out. Fortify may
# find no call whose buffer size the compiler could know, and say "only unprotected functions
# found": then the flag must be in every compile command.
skip=(--nocfprotection --nofortify)
if [ "$(dpkg --print-architecture)" != arm64 ] && [[ "$(hardening-check --help)" == *--nobranchprotection* ]]; then
    skip+=(--nobranchprotection)
fi
hardening-check "${skip[@]}" "$work/root/usr/games/klikolov" | tee "$work/hardening.txt"
grep -qE '^ Fortify Source functions: (yes|no, only unprotected functions found!)' "$work/hardening.txt"
unfortified=$(grep '"command":' "$build_dir/compile_commands.json" | grep -cv -- '-D_FORTIFY_SOURCE=2' || true)
if [ "$unfortified" -ne 0 ]; then
    echo "lintian_test: $unfortified compile commands lack -D_FORTIFY_SOURCE=2" >&2
    exit 1
fi
echo "lintian_test: hardening-check passes; every compile command fortifies"
