#!/bin/sh
# Installs the Debian packages a build needs, and only those that are missing.
# Usage: tools/install-deps.sh build|test|fuzz|bench|record|web|format
set -e

build="cmake make g++ pkg-config libpng-dev zlib1g-dev libjpeg62-turbo-dev libvorbis-dev libogg-dev libsdl2-dev"
# The tests drive a real X server, decode with reference tools and fuzz with clang.
# The page: emscripten (with the acorn it needs), apt's source tools for the libraries' Debian
# sources, and for its test headless Chromium, Python's web server and Node.js with npm.
web="$build emscripten node-acorn dpkg-dev xz-utils bzip2 chromium python3"
# Formatting is checked with the same clang-format that `make format` applies.
format="clang-format git"
test="$build googletest libgtest-dev libx11-dev xvfb xdotool vorbis-tools ffmpeg $format $web"
fuzz="$build clang libclang-rt-14-dev"
# The benchmarks run the demo under Xvfb and capture its sound through a PulseAudio null sink.
bench="$build xvfb xauth procps pulseaudio pulseaudio-utils"
# Recording without a display makes its clip with ffmpeg.
record="ffmpeg"

case "${1:-build}" in
    build) wanted=$build ;;
    test) wanted=$test ;;
    fuzz) wanted=$fuzz ;;
    record) wanted=$record ;;
    bench) wanted=$bench ;;
    web) wanted=$web ;;
    format) wanted=$format ;;
    *) echo "install-deps: unknown set '$1'" >&2; exit 2 ;;
esac

missing=""
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
# Node.js may come from elsewhere with its own npm; Debian's are the fallback.
case "${1:-build}" in
    web|test)
        command -v node >/dev/null || missing="$missing nodejs"
        command -v npm >/dev/null || missing="$missing npm" ;;
esac
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
# shellcheck disable=SC2086
$sudo apt-get install -y --no-install-recommends $missing
