#!/usr/bin/env bash
# Builds the browser game with Debian's emscripten into build-web/: klikolov.html (one file that
# plays from a disk) and site/ (the folder a web server hosts). Options after the name go to
# the configure step (-DKLIKOLOV_AUTHOR=..., as for the desktop build).
set -euo pipefail
cd "$(dirname "$0")/.."
# emscripten's JavaScript tools need Debian's Node.js modules (acorn), which Node.js does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f build-web/CMakeCache.txt ] || [ $# -gt 0 ]; then
    emcmake cmake -S web -B build-web -G Ninja -DPython3_EXECUTABLE=/usr/bin/python3 "$@" >/dev/null
fi
cmake --build build-web
