#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the demo from the repository root.
# Without a display the demo cannot be shown: it then runs for a few seconds under Xvfb and
# saves a picture of itself to docs/headless-run.png instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cd "$root"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/build/varonel"
fi

echo "No display found (DISPLAY is unset or unreachable): the demo needs an X server to be seen."
echo "Running it under Xvfb for 5 seconds and saving a picture to docs/headless-run.png ..."
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  setsid ./build/varonel </dev/null &
  pid=$!
  sleep 5
  import -window root docs/headless-run.png || true
  kill -KILL -- -$pid 2>/dev/null || kill -KILL $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
'
echo "Saved docs/headless-run.png"
