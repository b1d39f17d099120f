#!/bin/sh
# Builds the page into BUILD/site: the libraries from Debian's sources (once), then the
# run-time, the web host and the page with Debian's emscripten.
# Usage: tools/web/build.sh [BUILD]   (default build-web)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-web}
jobs=$(nproc)
# Debian's emscripten finds its acorn in the shared Node.js module folder.
export NODE_PATH=/usr/share/nodejs

"$root/tools/web/build-libs.sh" "$build/deps"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVELT_WEB_DEPS="$(cd "$build/deps" && pwd)/prefix" >/dev/null
cmake --build "$build" -j "$jobs"
echo "web: the site is in $build/site"
