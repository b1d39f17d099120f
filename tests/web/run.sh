#!/bin/sh
# The browser test: builds the page (build-web/, its libraries cached there), records the
# same passes natively, serves the page on a free localhost port and drives headless
# Chromium through browser_test.mjs.
# Usage: tests/web/run.sh NATIVE_RECORDER OUT_DIR
set -eu

recorder=${1:?usage: run.sh NATIVE_RECORDER OUT_DIR}
out=${2:?usage: run.sh NATIVE_RECORDER OUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-web

"$root/tools/web/build.sh" "$build" >"$out.build.log" 2>&1 || { tail -40 "$out.build.log"; exit 1; }
"$here/install-driver.sh" "$build/node"

rm -rf "$out" && mkdir -p "$out/native"
"$recorder" --frames 201 --out "$out/native" --wav "$out/native/tune.wav" 2>"$out/native.log" ||
    { cat "$out/native.log"; exit 1; }

server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; true' EXIT
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$build/site" >"$out/server.log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 100); do
    url=$(sed -n 's|.*(\(http://127\.0\.0\.1:[0-9]*/\)).*|\1|p' "$out/server.log")
    [ -n "$url" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$url" ] || { echo "browser test: the web server did not start"; cat "$out/server.log"; exit 1; }

# Beside its node_modules, where module imports are resolved.
cp "$here/browser_test.mjs" "$here/png.mjs" "$build/node/"
node "$build/node/browser_test.mjs" --url "$url" --native "$out/native" \
    --chromium "$(command -v chromium)"
