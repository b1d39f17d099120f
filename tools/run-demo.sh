#!/bin/sh
# Runs the demo on a display; without one, records a clip instead and says where it went.
set -e
build=${1:-build}
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec "$build/demo/quorvelt"
fi
out=recording
mkdir -p "$out"
echo "run-demo: no display found; recording 600 frames instead"
"$build/tools/quorvelt-record" --frames 600 --trace "$out/trace.jsonl" --out "$out/frames" --every 30
echo "run-demo: the recording is in $(cd "$out" && pwd): trace.jsonl and frames/*.png"
