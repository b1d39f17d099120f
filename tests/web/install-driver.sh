#!/bin/sh
# Installs the browser driver (puppeteer-core, pinned by package-lock.json) into DIR, once
# per lock file.
# Usage: tests/web/install-driver.sh DIR
set -eu

dir=${1:?usage: install-driver.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
if [ -d "$dir/node_modules" ] && cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then exit 0; fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
