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
# Builds Release into build-soak/; the samples are written to build-soak/soak-rss.tsv.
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

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARONEL_BUILD_TESTS=OFF \
    -DVARONEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target varonel >/dev/null

# Frames and heap bytes, every tenth frame (scripts/frame_counter.c).
cc -shared -fPIC -O2 -o "$build/frame_counter.so" "$root/scripts/frame_counter.c" -ldl
cat >"$build/varonel-counted" <<EOF
#!/bin/sh
FRAME_COUNTER_EVERY=10 LD_PRELOAD=$build/frame_counter.so exec $build/varonel
EOF
chmod +x "$build/varonel-counted"

python3 - "$root" "$build" "$seconds" "$seed" <<'EOF'
import os, random, re, shutil, statistics, sys, time

root, build, seconds, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, os.path.join(root, "tests", "e2e"))
import harness

harness.ARGS = type("Args", (), {"binary": os.path.join(build, "varonel-counted"),
                                 "data": os.path.join(root, "data")})
KEYS = (list("cybgjkadswexplth0123456789r") + ["space", "KP_Add", "KP_Subtract", "Up", "Down",
        "Left", "Right", "Home", "End", "Insert", "Delete", "Prior", "Next"])
CRASH_SIGNS = ("Segmentation", "AddressSanitizer", "runtime error:", "Aborted", "core dumped")
rng = random.Random(seed)
xvfb = harness.Xvfb()
demo = harness.Demo(xvfb, init_txt=harness.WINDOWED_640)
samples = []  # (seconds since start, VmRSS in KiB, frames so far, malloc'd KiB)
failures = []
presses = screenshots = 0


def counters():
    """Frames so far and the KiB held from malloc at the last report."""
    found = re.findall(r"^frames: (\d+) heap: (\d+)$", demo.stderr(), re.M)
    return (int(found[-1][0]), int(found[-1][1]) // 1024) if found else (0, 0)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))


try:
    # The wrapper script execs the binary, so the pid is the program's own.
    demo.start()
    wid = demo.find_window("Varonel", timeout=30)
    if wid is None:
        raise RuntimeError("no window: " + demo.stderr())
    demo.focus(wid)
    start = time.time()
    next_sample = start
    last_shot = -1e9
    while time.time() - start < seconds:
        if demo.proc.poll() is not None:
            failures.append(f"the program ended by itself with code {demo.proc.returncode}")
            break
        now = time.time()
        if now >= next_sample:
            samples.append((now - start, rss_kib(demo.proc.pid), *counters()))
            next_sample += 5
        roll = rng.random()
        if roll < 0.03 and now - last_shot >= 20:
            keys = ["f"]
            last_shot = now
            screenshots += 1
        elif roll < 0.10:
            keys = ["shift", rng.choice(KEYS)]
        elif roll < 0.12:
            keys = ["ctrl+l"]
        elif roll < 0.17:
            demo.x("xdotool", "mousemove_relative", "--", str(rng.randint(-40, 40)),
                   str(rng.randint(-40, 40)))
            continue
        else:
            keys = [rng.choice(KEYS)]
        demo.hold(*keys, seconds=rng.uniform(0.05, 0.3))
        presses += 1
        for f in demo.files(r"screen\d\d\.raw"):
            os.remove(os.path.join(demo.dir, f))
    if not failures:
        samples.append((time.time() - start, rss_kib(demo.proc.pid), *counters()))
        demo.focus(wid)
        demo.hold("Escape")
        code = demo.wait_exit(timeout=20)
        if code != 0:
            failures.append(f"exit code {code}")
    err = demo.stderr()
    for sign in CRASH_SIGNS:
        if sign in err:
            failures.append("standard error shows " + sign)
    shutil.copy(demo.stderr_path, os.path.join(build, "soak-stderr.txt"))
finally:
    demo.cleanup()
    xvfb.close()

with open(os.path.join(build, "soak-rss.tsv"), "w") as f:
    f.write("seconds\tvmrss_kib\tframes\theap_kib\n")
    for t, rss, n, heap in samples:
        f.write(f"{t:.0f}\t{rss}\t{n}\t{heap}\n")

warm = min(60, seconds / 5)
after = [s for s in samples if s[0] >= warm]


def growth(column, label):
    """Median of the last minute less that of the first minute after the warm-up, in KiB: a
    median, so that a passing peak (a big texture that is freed again) does not count."""
    span = min(60, (after[-1][0] - after[0][0]) / 2)
    values = [s[column] for s in after]
    first = statistics.median(s[column] for s in after if s[0] < after[0][0] + span)
    last = statistics.median(s[column] for s in after if s[0] > after[-1][0] - span)
    print(f"{label}: min {min(values) / 1024:.1f} MiB, max {max(values) / 1024:.1f} MiB, "
          f"first-minute median {first / 1024:.1f} MiB, last-minute median {last / 1024:.1f} "
          f"MiB, growth {(last - first) / 1024:+.2f} MiB")
    return last - first


if len(after) >= 4:
    print(f"samples after the warm-up of {warm:.0f} s: {len(after)}")
    if growth(1, "VmRSS") > 16 * 1024:
        failures.append("resident memory grew by more than 16 MiB after the warm-up")
    if growth(3, "held from malloc") > 8 * 1024:
        failures.append("the bytes held from malloc grew by more than 8 MiB after the warm-up")
    stalls = [b[0] for a, b in zip(after, after[1:]) if b[2] == a[2]]
    if stalls:
        failures.append(f"no frame between samples ending at {stalls[:5]} s")
else:
    failures.append("too few samples")
total = samples[-1][2] if samples else 0
print(f"duration {samples[-1][0] if samples else 0:.0f} s, key presses {presses}, screenshots "
      f"{screenshots}, frames {total} (counted in tens)")
for f in failures:
    print("FAILED: " + f)
sys.exit(1 if failures else 0)
EOF
