#!/bin/sh
# Runs the demo on a display; without one, records a clip instead and says where it went.
# Arguments after the build folder go to the demo (for example --window).
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec "$build/demo/quorvelt" "$@"
fi
# The clip is what a person watches here, so ffmpeg comes too; without it the frames still do.
"$(dirname "$0")/install-deps.sh" record || echo "run-demo: could not install ffmpeg; recording without clip.mp4"
out=recording
mkdir -p "$out"
echo "run-demo: no display found; recording 20 seconds instead"
"$build/tools/quorvelt-record" --frames 1200 --trace "$out/trace.jsonl" --out "$out/frames" --every 60 \
    --wav "$out/clip.wav" --mp4 "$out/clip.mp4"
where=$(cd "$out" && pwd)
if [ -f "$out/clip.mp4" ]; then
    echo "run-demo: the recording is in $where: clip.mp4 (picture and sound), clip.wav, frames/*.png, trace.jsonl"
else
    echo "run-demo: the recording is in $where: clip.wav, frames/*.png, trace.jsonl (install ffmpeg for clip.mp4)"
fi
