#!/bin/sh
# Runs every fuzz target in BUILD/tools/fuzz for RUNS executions, seeded from its corpus
# folder tools/fuzz/corpus/<target> (seeds are copied so the committed ones stay as they are).
set -e
build=$1
runs=${2:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
for target in "$build"/tools/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    work="$build/fuzz-corpus/$name"
    mkdir -p "$work"
    [ -d "$here/corpus/$name" ] && cp -n "$here/corpus/$name"/* "$work"/ 2>/dev/null || true
    echo "fuzz: $name, $runs runs"
    "$target" -runs="$runs" -print_final_stats=1 "$work"
done
