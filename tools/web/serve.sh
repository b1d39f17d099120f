#!/bin/sh
# Serves the page on this machine only and prints its address; Ctrl+C stops it.
# Usage: tools/web/serve.sh SITE [PORT]   (default port 8800)
set -eu

site=${1:?usage: serve.sh SITE [PORT]}
port=${2:-8800}
echo "The demo is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
