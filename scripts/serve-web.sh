#!/usr/bin/env bash
# Serves the browser program (build-web/, made by scripts/build-web.sh) on 127.0.0.1 and
# prints the address to open. Only this machine can reach it; the files go gzip-compressed to a
# browser that accepts it. Ctrl+C stops the server.
# The server is scripts/lib/serve_web.py.
#   bash scripts/serve-web.sh [port]     (default 8080; 0 takes any free port)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
case $port in
  ''|*[!0-9]*) echo "usage: $0 [port]" >&2; exit 2 ;;
esac
if [ ! -f "$root/build-web/index.html" ]; then
  echo "No browser build in $root/build-web: run bash scripts/build-web.sh first." >&2
  exit 1
fi
exec python3 "$root/scripts/lib/serve_web.py" "$root/build-web" "$port"
