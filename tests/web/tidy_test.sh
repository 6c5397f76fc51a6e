#!/usr/bin/env bash
# clang-tidy over the browser game's own C++ (web/*.cpp) with the project's checks (.clang-tidy),
# as the analysis build reads game/ and ui/: with the web build's compile commands
# (BUILD_WEB/compile_commands.json) and the flags emscripten's compiler adds to clang's own (em++
# --cflags: the wasm target, emscripten's headers and sysroot). Any finding fails. (clazy, the
# analysis build's other reader, checks Qt code; the page has none.)
#   tidy_test.sh CLANG_TIDY SOURCE_DIR BUILD_WEB
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: tidy_test.sh CLANG_TIDY SOURCE_DIR BUILD_WEB" >&2; exit 2; }
clang_tidy=$1 source=$(realpath "$2") build_web=$3
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
extra=()
for flag in $(em++ --cflags); do
    extra+=("--extra-arg=$flag")
done
# Findings in headers count for our own folders only (the game's rules and the page).
escaped=$(printf '%s' "$source" | sed 's/[][\.*^$(){}?+|/]/\\&/g')
"$clang_tidy" --quiet --warnings-as-errors='*' "--header-filter=^$escaped/(game|web)/" -p "$build_web" \
    "${extra[@]}" "$source"/web/*.cpp
