#!/usr/bin/env bash
# Runs the real binary under valgrind's memcheck on a private Xvfb for a few hundred frames,
# drives it with a fixed sequence of keys (lights added past ten and removed past none,
# every shadow texture size, preview, help, screenshot, wireframe, lighting, language, the
# refused fullscreen toggle with both of its boxes answered), ends it with Escape and
# classifies what memcheck reports.
#
#   scripts/memcheck.sh [frames]        default 300
#
# Builds RelWithDebInfo into build-memcheck/ (MEMCHECK_BUILD chooses another folder) with
# scripts/lib/demo-build.sh; the run and its verdict are scripts/lib/memcheck.py. An error
# counts against the project when the innermost frame of its stack that is not the allocator
# or a libc string routine lies in the varonel binary; the rest (Mesa, LLVM, SDL, X) is listed
# as the libraries' and does not fail the run. Fails on any invalid access or definitely lost
# block of the project's own, on a non-zero exit code, and when the program does not end.
# valgrind's full report is kept in build-memcheck/memcheck.<pid>.xml and the program's
# standard error in build-memcheck/stderr.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-300}
build=${MEMCHECK_BUILD:-$root/build-memcheck}

source "$root/scripts/lib/demo-build.sh"
build_demo RelWithDebInfo "$build"
python3 "$root/scripts/lib/memcheck.py" --build "$build" --frames "$frames"
