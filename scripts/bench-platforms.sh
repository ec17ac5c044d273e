#!/usr/bin/env bash
# The program's own benchmark mode (--bench) on every platform, the same cells each: Linux
# (build/varonel under Xvfb), the Windows program under Wine (build-windows/varonel.exe, on
# the same Xvfb) and the browser program in headless Chromium (build-web/, ?bench=1&...).
# Builds what is missing, writes one CSV with the three platforms' rows and draws it beside
# (OUT.png: milliseconds against lights, one line per platform and technique).
#
#   bash scripts/bench-platforms.sh OUT.csv [--frames N] [--bench-seconds S] [--lights L]
#                                           [--size S] [--technique T]
#
# Defaults: --frames 30 --bench-seconds 2 --lights 1,2,5,10 --size 128,512 --technique
# textures,cube,cube-pcf: each cell at least 30 frames and 2 s, then as long again for its two parts,
# then its held frame against the ray cast (truth_error). A technique a platform lacks (the cube
# maps on a GL without GLSL 1.20) leaves its rows out there, with one line saying so. The
# browser's cells draw 800 x 600, the desktop window's size, as the others do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [[ $1 == --* ]]; then
  echo "usage: $0 OUT.csv [--frames N] [--bench-seconds S] [--lights L] [--size S] [--technique T]" >&2
  exit 2
fi
out=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
frames=30 seconds=2 lights=1,2,5,10 sizes=128,512 techniques=textures,cube,cube-pcf
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; }
  case $1 in
    --frames) frames=$2 ;;
    --bench-seconds) seconds=$2 ;;
    --lights) lights=$2 ;;
    --size) sizes=$2 ;;
    --technique) techniques=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
args=(--bench --frames "$frames" --bench-seconds "$seconds" --lights "$lights" --size "$sizes" --technique "$techniques")

VARONEL_BENCH_TOOLS=1 bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target varonel >/dev/null
bash "$root/scripts/build-windows.sh" >/dev/null
bash "$root/scripts/build-web.sh" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The programs read data/ from the working directory: a copy with the committed settings.
cp -r "$root/data" "$scratch/data"
cd "$scratch"

echo "Linux: $(uptime)"
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/varonel" "${args[@]}" --csv linux.csv

echo "Windows under Wine: $(uptime)"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
xvfb-run -a -s "-screen 0 1280x1024x24" wine "$root/build-windows/varonel.exe" "${args[@]}" \
  --csv windows.csv

echo "Browser: $(uptime)"
query="bench=1&frames=$frames&bench-seconds=$seconds&lights=$lights&size=$sizes&technique=$techniques"
python3 "$root/scripts/lib/bench_browser.py" --site "$root/build-web" --query "$query" \
  --out browser.csv

{ head -n 1 linux.csv; for f in linux.csv windows.csv browser.csv; do tail -n +2 "$f"; done; } > "$out"
echo "CSV: $out"
if /usr/bin/python3 "$root/scripts/plot_platforms.py" "$out" "${out%.csv}.png"; then
  echo "Plot: ${out%.csv}.png"
fi
