#!/usr/bin/env bash
# The frame benchmark in one command: installs what is missing, builds the benchmark (Release)
# and runs it from the repository root (the scene reads data/), under Xvfb when there is no
# display. Prints the renderer and a Markdown table of frame times; reports, never fails on
# a figure.
#
#   bash scripts/bench.sh             the full grid (about two minutes on llvmpipe)
#   bash scripts/bench.sh --quick     a short grid, for a first look
#   bash scripts/bench.sh --profile   a callgrind profile of 20 frames at 10 lights, S = 512:
#                                     instructions by object file and the top functions
#
# Extra arguments after --profile go to the benchmark (e.g. --frames 5 --size 128).
# BUILD_DIR chooses the build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

mode=grid
args=()
for arg in "$@"; do
  case "$arg" in
    --profile) mode=profile ;;
    *) args+=("$arg") ;;
  esac
done

if [ "$mode" = profile ] && ! command -v valgrind >/dev/null; then
  VARONEL_SANITIZE_TOOLS=1 bash "$root/scripts/install-deps.sh"  # brings valgrind
else
  bash "$root/scripts/install-deps.sh"
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARONEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target varonel_bench >/dev/null
bench=$build/bench/varonel_bench
cd "$root"

# Runs its arguments on the display, or on a private Xvfb when there is none.
on_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) threads"
if [ "$mode" = grid ]; then
  on_display "$bench" "${args[@]}"
  exit 0
fi

# Profile: llvmpipe rasterises on the calling thread (LP_NUM_THREADS=0), so that callgrind,
# which collects per thread, sees all of the driver's work inside the frames.
frames=20
profile_args=(--frames "$frames" --lights 10 --size 512)
if [ ${#args[@]} -gt 0 ]; then profile_args+=("${args[@]}"); fi
for ((i = 0; i < ${#profile_args[@]} - 1; i++)); do
  if [ "${profile_args[$i]}" = --frames ]; then frames=${profile_args[$((i + 1))]}; fi
done
out=$build/callgrind.out.bench
echo "Profiling ${profile_args[*]} under callgrind (several minutes) ..."
LP_NUM_THREADS=0 on_display valgrind --tool=callgrind --collect-atstart=no \
  --toggle-collect=VaronelBenchFrames --callgrind-out-file="$out" \
  "$bench" "${profile_args[@]}" 2>"$build/callgrind.log"
echo "Profile data: $out (open with callgrind_annotate or kcachegrind)"
echo

python3 "$root/scripts/callgrind_report.py" "$out" "$frames" "$(basename "$bench")"
