#!/usr/bin/env bash
# Soak run: the demo in a 640 x 480 window on a private Xvfb for the given seconds (default
# 600) under random key presses from a fixed seed, each held 50 to 300 ms, drawn from the
# demo's own keys (scene and camera keys, Shift and Ctrl+L; never Escape, F1 or Alt). F takes
# a screenshot at most every 20 seconds, and each screenshot is deleted once written. The
# resident memory (VmRSS) is sampled every 5 seconds; the frames are counted at the buffer
# swap. Ends with Escape.
#
#   scripts/soak.sh [seconds] [seed]
#
# Builds Release into build-soak/ (SOAK_BUILD chooses another folder) with
# scripts/lib/demo-build.sh; the run and its verdict are scripts/lib/soak.py. The samples are
# written to build-soak/soak-rss.tsv, the program's standard error to
# build-soak/soak-stderr.txt.
# Fails when the program dies or does not end with exit code 0, when its standard error
# shows a crash, or when the frames stop. Memory is compared between the first minute after
# the warm-up (the first minute, or the first fifth of a shorter run) and the last minute, by
# medians: the run fails when the bytes held from malloc grew by more than 8 MiB or the
# resident memory by more than 16 MiB. Resident memory moves more: glibc keeps the pages of
# llvmpipe's passing peaks (tens of MiB of binned scene data), and each new combination of
# GL state adds generated code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
seed=${2:-9}
build=${SOAK_BUILD:-$root/build-soak}

source "$root/scripts/lib/demo-build.sh"
build_demo Release "$build"
python3 "$root/scripts/lib/soak.py" --build "$build" --seconds "$seconds" --seed "$seed"
