#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, GL and end to end) under its
# own Xvfb; then builds the suite again with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it once more; then cross-builds the Windows program and runs its unit, GL and end to
# end tests under Wine (scripts/build-windows.sh --tests); last, builds the browser program
# (scripts/build-web.sh) and tests its page in headless Chromium. Any failure or sanitizer
# report fails the command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
screen="-screen 0 1280x1024x24"

bash "$root/scripts/install-deps.sh"

echo "== Release build and tests"
bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && xvfb-run -a -s "$screen" ctest --output-on-failure -j"$jobs" --timeout 600)
echo "== The demo command without a display"
python3 "$root/tests/scripts/test_run_demo.py"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARONEL_SANITIZE=ON -DVARONEL_BUILD_BENCH=OFF
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
cd "$root/build-asan"
# Leaks are checked where the program's own code runs alone; inside the GL driver the leak
# checker's short stacks cannot tell the driver's allocations from ours (the memcheck run in
# scripts/memcheck.sh covers the whole program).
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 ctest --output-on-failure -j"$jobs" -L unit
ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 \
  xvfb-run -a -s "$screen" ctest --output-on-failure -j"$jobs" --timeout 900 -LE unit

echo "== The Windows program, cross-built, and its tests under Wine"
bash "$root/scripts/build-windows.sh" --tests

echo "== The browser program, and its tests in headless Chromium"
bash "$root/scripts/build-web.sh"
python3 "$root/tests/web/test_web.py" --site "$root/build-web" \
  --reference-binary "$root/build/varonel" --data "$root/data"
