#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs the four of them side by side, each for the given seconds (default
# 60) or FUZZ_RUNS executions (default 10000000), whichever comes first. FUZZ_FORK=N runs N
# worker processes per target (libFuzzer's -fork; default 0, one process per target).
#
#   scripts/fuzz.sh [seconds] [target...]     targets: bmp jpeg dxf settings
#
# Seeds come from the test fixtures and data/; the corpus each run grows is kept in
# build-fuzz/corpus/<target>, crashing inputs land in build-fuzz/artifacts/, the log of each
# run in build-fuzz/logs/<target>.log. Ends with each run's final statistics line and fails
# when any run found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp jpeg dxf settings)
runs=${FUZZ_RUNS:-10000000}
fork=${FUZZ_FORK:-0}
build=${FUZZ_BUILD:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARONEL_FUZZ=ON -DVARONEL_BUILD_TESTS=OFF -DVARONEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

seed() {  # seed <target> <files...>: copies the existing files into the target's seed folder
    local dir=$build/seeds/$1
    shift
    rm -rf "$dir"
    mkdir -p "$dir"
    for f in "$@"; do [ -f "$f" ] && cp "$f" "$dir/"; done
    return 0
}
shopt -s nullglob
seed bmp "$root"/tests/fixtures/bmp/suite/*/*.bmp "$root"/data/bedna.bmp "$root"/data/mramor.bmp \
    "$root"/tests/fixtures/textures/*.bmp "$root"/tests/fixtures/dxf/*.bmp "$root"/tests/fixtures/fuzz/bmp/*
seed jpeg "$root"/tests/fixtures/jpeg/*.jpg "$root"/data/svetlo.jpg "$root"/data/zlato.jpg \
    "$root"/data/granit.jpg "$root"/tests/fixtures/textures/*.jpg "$root"/tests/fixtures/fuzz/jpeg/*
seed dxf "$root"/tests/fixtures/dxf/*.dxf "$root"/data/*.dxf "$root"/tests/fixtures/fuzz/dxf/*
seed settings "$root"/data/init.txt "$root"/tests/fixtures/settings/* "$root"/tests/fixtures/fuzz/settings/*

# The inputs are written to files under one folder in memory, removed when the script ends.
shm=/dev/shm
[ -w "$shm" ] || shm=${TMPDIR:-/tmp}
export VARONEL_FUZZ_SCRATCH=$(mktemp -d "$shm/varonel-fuzz-run-XXXXXX")
trap 'rm -rf "$VARONEL_FUZZ_SCRATCH"' EXIT

declare -A max_len=([bmp]=65536 [jpeg]=65536 [dxf]=16384 [settings]=4096)
mkdir -p "$build/logs" "$build/artifacts"
parallel=()
[ "$fork" -gt 0 ] && parallel=(-fork="$fork")
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    # -close_fd_mask=2: the message lines the readers write to standard error are dropped;
    # libFuzzer and the sanitizers keep reporting on their own copy of it. The readers accept
    # pictures of up to 1 GiB of pixels, which a few bytes of header can ask for and which
    # take seconds to fill under the sanitizers: the time limit leaves room for them, and the
    # power schedule favours quick inputs.
    "$build/tests/fuzz/fuzz_$t" "$build/corpus/$t" "$build/seeds/$t" \
        -dict="$root/tests/fuzz/$t.dict" -max_len="${max_len[$t]}" \
        -max_total_time="$seconds" -runs="$runs" -timeout=60 -report_slow_units=60 -rss_limit_mb=2048 \
        -entropic_scale_per_exec_time=1 \
        -close_fd_mask=2 -print_final_stats=1 "${parallel[@]}" \
        -artifact_prefix="$build/artifacts/$t-" >"$build/logs/$t.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if ! wait "${pids[$i]}"; then
        status=1
        echo "fuzz_$t: FOUND SOMETHING, see $build/logs/$t.log"
    fi
    # The last statistics line: executions so far (#N), coverage (cov, ft) and corpus size.
    echo "fuzz_$t: $(grep -E '^#[0-9]+.*cov: ' "$build/logs/$t.log" | tail -1)"
    grep -E '^Done [0-9]+ runs' "$build/logs/$t.log" | sed "s/^/fuzz_$t: /" || true
done
found=("$build"/artifacts/*-{crash,leak,oom,timeout}-*)
if [ ${#found[@]} -gt 0 ]; then
    status=1
    echo "findings:"
    printf '  %s\n' "${found[@]}"
fi
exit $status
