#!/usr/bin/env bash
# The browser game's figures for `make bench`: builds build-web/, installs playwright-core and
# axe-core into BUILD_DIR/tests/web (as the tests do) and runs tests/web/figures.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
./scripts/web-build.sh >/dev/null
modules_dir=$build_dir/tests/web
mkdir -p "$modules_dir"
cp tests/web/package.json tests/web/package-lock.json "$modules_dir/"
[ -d "$modules_dir/node_modules/playwright-core" ] || (cd "$modules_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 NODE_OPTIONS=--use-openssl-ca npm ci --no-audit --no-fund --loglevel=error)
KLIKOLOV_WEB_MODULES=$PWD/$modules_dir/node_modules KLIKOLOV_WEB_DIR=$PWD/build-web node tests/web/figures.mjs
