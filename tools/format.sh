#!/bin/sh
# Formats every C++ source the project tracks with .clang-format, or with --check lists the
# files whose formatting has drifted and fails.
set -e
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' ':!:tests/corpora/*')
if [ "${1:-}" = "--check" ]; then
    drifted=""
    for f in $files; do
        clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || drifted="$drifted $f"
    done
    if [ -n "$drifted" ]; then
        echo "format: these files drift from .clang-format (run 'make format'):" >&2
        for f in $drifted; do echo "  $f" >&2; done
        exit 1
    fi
    exit 0
fi
# shellcheck disable=SC2086
clang-format -i $files
