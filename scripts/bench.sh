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

python3 - "$out" "$frames" "$(basename "$bench")" <<'EOF'
# Self and inclusive instruction counts from a callgrind file, by object file and function.
import collections, re, sys

path, frames, binary = sys.argv[1], int(sys.argv[2]), sys.argv[3]
names = {}

def resolve(kind, text):
    m = re.match(r'\((\d+)\)(?: (.*))?', text)
    if not m:
        return text
    key = (kind, m.group(1))
    if m.group(2) is not None:
        names[key] = m.group(2)
    return names.get(key, text)

self_cost = collections.Counter()
call_cost = collections.Counter()
ob = fn = '?'
call_pending = False
for line in open(path, errors='replace'):
    line = line.rstrip('\n')
    if not line:
        continue
    if line[0].isdigit() or line[0] in '+-*':
        parts = line.split()
        if len(parts) < 2:
            continue
        if call_pending:
            call_cost[(ob, fn)] += int(parts[1])
            call_pending = False
        else:
            self_cost[(ob, fn)] += int(parts[1])
    elif line.startswith('ob='):
        ob = resolve('ob', line[3:])
    elif line.startswith('fn='):
        fn = resolve('fn', line[3:])
    elif line.startswith('cob='):
        resolve('ob', line[4:])
    elif line.startswith('cfn='):
        resolve('fn', line[4:])
    elif line.startswith('calls='):
        call_pending = True

total = sum(self_cost.values())
if total == 0:
    sys.exit('no instructions collected')
labels = [
    (binary, 'project code (the varonel_* libraries + benchmark loop)'),
    ('swrast_dri', 'Mesa driver: GL front end, vbo, gallium, llvmpipe'),
    ('???', 'no object file: llvmpipe JIT code (shaders, rasteriser), GL entry stubs'),
    ('libc.so', 'libc (memcpy/memset/malloc, mostly from the driver)'),
    ('libm.so', 'libm (sin/cos of the sphere and torus)'),
    ('libglapi', 'GL dispatch'),
]

def label(obj):
    for key, text in labels:
        if key in obj:
            return text
    return obj.split('/')[-1]

by_object = collections.Counter()
for (o, _), v in self_cost.items():
    by_object[label(o)] += v

print(f'Instructions per frame: {total // frames:,} ({frames} frames)\n')
print('| where | instructions per frame | share |\n|---|---:|---:|')
for name, v in by_object.most_common():
    if v * 1000 >= total:
        print(f'| {name} | {v // frames:,} | {100 * v / total:.2f}% |')

def short(o, f):
    return f"{f if len(f) < 70 else f[:67] + '...'} ({o.split('/')[-1]})"

print('\nTop functions by own instructions (the driver has no symbols: addresses only):\n')
print('| function | per frame | share |\n|---|---:|---:|')
for (o, f), v in self_cost.most_common(12):
    print(f'| {short(o, f)} | {v // frames:,} | {100 * v / total:.2f}% |')

print('\nProject functions, own and inclusive (callees included) instructions per frame:\n')
print('| function | own | inclusive | inclusive share |\n|---|---:|---:|---:|')
mine = [(o, f) for (o, f) in set(self_cost) | set(call_cost) if binary in o]
mine.sort(key=lambda k: -(self_cost[k] + call_cost[k]))
shown = 0
for key in mine:
    if key[1] in ('main', '(below main)', 'VaronelBenchFrames') or 'Function_handler' in key[1]:
        continue
    own, inclusive = self_cost[key], self_cost[key] + call_cost[key]
    print(f'| {key[1][:70]} | {own // frames:,} | {inclusive // frames:,} | '
          f'{100 * inclusive / total:.1f}% |')
    shown += 1
    if shown == 14:
        break
EOF
