#!/usr/bin/env bash
# Installs what is missing, builds the program alone in Release (no tests, no benchmark) and
# starts the demo from the repository root. Without a display the demo cannot be shown: it then
# runs for a few seconds under Xvfb and saves a picture of its window to docs/headless-run.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target varonel >/dev/null
cd "$root"

echo "Varonel: hold H for help, move the mouse to look around, Escape to quit (README.md lists every key)."
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/build/varonel"
fi

echo "No display found (DISPLAY is unset or unreachable): the demo needs an X server to be seen."
echo "Running it under Xvfb for 5 seconds and saving a picture of its window to docs/headless-run.png ..."
xvfb-run -a -s "-screen 0 1024x768x24" bash "$root/scripts/lib/headless-shot.sh" \
  "$root/build/varonel" docs/headless-run.png
echo "Saved docs/headless-run.png"
