#!/bin/sh
# The browser beside native: the demo's median frame in headless Chromium (tools/web/bench.mjs)
# and `quorvelt-bench --demo` on the same machine, the site's gzip-compressed size, and the
# time from load to the first frame, and what drawing a frame costs on a 2D canvas and through
# WebGL (canvas_bench.mjs; the web host draws with the cheaper here, 2D). Expects `make web` and `make build` to have run.
# Usage: tools/web/bench.sh [PASSES]   (default 1200; NATIVE_BENCH=path overrides build/tools/quorvelt-bench)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
passes=${1:-1200}
site=$root/build-web/site
"$root/tests/web/install-driver.sh" "$root/build-web/node"
cp "$root/tools/web/bench.mjs" "$root/tools/web/canvas_bench.mjs" "$root/build-web/node/"

size=0
for f in "$site"/*; do size=$((size + $(gzip -9 -c "$f" | wc -c))); done
echo "site: $(du -cb "$site"/* | tail -1 | cut -f1) bytes, $size bytes gzip-compressed"

"${NATIVE_BENCH:-$root/build/tools/quorvelt-bench}" --demo "$passes" | grep "real demo" | sed 's/^/native: /'

log=$(mktemp -d "$root/build-web/bench.XXXXXX")
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$site" >"$log/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$log"' EXIT
url=""
for _ in $(seq 100); do
    url=$(sed -n 's|.*(\(http://127\.0\.0\.1:[0-9]*/\)).*|\1|p' "$log/server.log")
    [ -n "$url" ] && break
    sleep 0.1
done
node "$root/build-web/node/bench.mjs" "$url" "$passes" 5
node "$root/build-web/node/canvas_bench.mjs" 300
