#!/bin/sh
# Sound-output benchmark: runs the demo full screen under Xvfb, playing into a private
# PulseAudio server's null sink, captures SECONDS of the sink's monitor with parec and counts
# the silent gaps; once on its own and once beside a busy process. Goal: no gap.
# Usage: tools/pulse-gap-bench.sh [BUILD] [SECONDS]     (needs: tools/install-deps.sh bench)
set -eu
build=${1:-build}
seconds=${2:-20}
demo=${DEMO:-$build/demo/quorvelt}
counter=$build/tools/quorvelt-gap-count
for tool in pulseaudio parec pactl xvfb-run "$demo" "$counter"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "pulse-gap-bench: missing $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvelt-pulse-bench.XXXXXX")
server=""
busy=""
cleanup() {
    [ -n "$busy" ] && kill "$busy" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A private server with a null sink, reached by its own socket only.
export HOME="$work" XDG_RUNTIME_DIR="$work" PULSE_RUNTIME_PATH="$work/run" PULSE_STATE_PATH="$work/state"
export PULSE_SERVER="unix:$work/native"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
    -L "module-null-sink sink_name=bench rate=44100 channels=2" >"$work/pulse.log" 2>&1 &
server=$!
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
    limit=$(($(date +%s) + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$limit" ] || return 1
        sleep 0.1
    done
}
wait_for 10 pactl info || { echo "pulse-gap-bench: the server did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }

has_stream() { [ -n "$(pactl list short sink-inputs)" ]; }

capture() {  # capture LABEL: one run of the demo, one capture, one line of counts
    xvfb-run -a -s "-screen 0 1920x1080x24" env SDL_AUDIODRIVER=pulseaudio "$demo" >"$work/demo.log" 2>&1 &
    runner=$!
    if ! wait_for 30 has_stream; then
        echo "pulse-gap-bench: the demo opened no stream" >&2
        cat "$work/demo.log" >&2
        kill "$runner" 2>/dev/null || true
        return 1
    fi
    timeout "$seconds" parec -d bench.monitor --raw --format=s16le --rate=44100 --channels=2 >"$work/$1.raw" || true
    pkill -TERM -P "$runner" 2>/dev/null || true  # xvfb-run's children: the demo and Xvfb
    kill -TERM "$runner" 2>/dev/null || true
    wait_for 5 sh -c "! kill -0 $runner" || pkill -KILL -P "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    printf '%s: ' "$1"
    "$counter" "$work/$1.raw"
}

capture alone
sh -c 'while :; do :; done' &
busy=$!
capture busy
kill "$busy"
busy=""
