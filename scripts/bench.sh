#!/usr/bin/env bash
# The frame benchmark in one command: installs what is missing, builds the benchmark (Release)
# and runs it from the repository root (the scene reads data/), under Xvfb when there is no
# display. Prints the renderer and a Markdown table of frame times; reports, never fails on
# a figure.
#
#   bash scripts/bench.sh             the full grid, run three times: with llvmpipe's
#                                     default threads, with LP_NUM_THREADS=2 and with 1;
#                                     every cell times the program, its references, the
#                                     program under cube maps (hard and PCF), the cube maps
#                                     as first written and the frame with the help shown,
#                                     and checks their pictures against the ray cast
#   bash scripts/bench.sh --quick     the same with short cells, for a first look
#   bash scripts/bench.sh --csv FILE  also writes every row of the three runs as CSV:
#                                     threads,lights,size,variant,median_ms,
#                                     ratio_to_reference,same_picture,truth_error,
#                                     load_average,truth_error_shadowed; and beside it
#                                     the plot
#                                     (scripts/plot_bench.py), FILE with .png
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
csv=""
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --profile) mode=profile ;;
    --csv)
      [ $# -ge 2 ] || { echo "--csv needs a file name" >&2; exit 2; }
      csv=$2
      shift ;;
    --quick) quick=1; args+=("$1") ;;
    *) args+=("$1") ;;
  esac
  shift
done
if [ -n "$csv" ]; then csv=$(cd "$(dirname "$csv")" && pwd)/$(basename "$csv"); fi

if [ "$mode" = profile ] && ! command -v valgrind >/dev/null; then
  VARONEL_SANITIZE_TOOLS=1 VARONEL_BENCH_TOOLS=1 bash "$root/scripts/install-deps.sh"  # valgrind
else
  VARONEL_BENCH_TOOLS=1 bash "$root/scripts/install-deps.sh"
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

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(getconf _NPROCESSORS_ONLN) threads"
if [ "$mode" = grid ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  for threads in default 2 1; do
    if [ "$threads" = default ]; then
      unset LP_NUM_THREADS
      label="llvmpipe's default threads ($(getconf _NPROCESSORS_ONLN))"
    else
      export LP_NUM_THREADS=$threads
      label="LP_NUM_THREADS=$threads"
    fi
    echo
    echo "## $label"
    echo
    on_display "$bench" "${args[@]}" --csv "$scratch/grid-$threads.csv"
  done
  unset LP_NUM_THREADS
  if [ -n "$csv" ]; then
    python3 "$root/scripts/lib/bench_csv.py" "$csv" "$(getconf _NPROCESSORS_ONLN)" "$scratch"
    echo
    echo "CSV: $csv"
    # Debian's matplotlib belongs to Debian's python3.
    if /usr/bin/python3 "$root/scripts/plot_bench.py" "$csv" "${csv%.csv}.png"; then
      echo "Plot: ${csv%.csv}.png"
    fi
  fi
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

python3 "$root/scripts/lib/callgrind_report.py" "$out" "$frames" "$(basename "$bench")"
