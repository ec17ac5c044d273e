"""The soak run of scripts/soak.sh: the demo in a 640 x 480 window on a private Xvfb under
random key presses from a fixed seed, its resident memory and the bytes it holds from malloc
sampled every 5 seconds, ended with Escape; then the growth of both after the warm-up.

    python3 scripts/lib/soak.py --build BUILD [--seconds N] [--seed N]

BUILD holds varonel (demo-build.sh); the frame counter is the end-to-end harness's. The samples
are written to BUILD/soak-rss.tsv and the program's standard error to BUILD/soak-stderr.txt."""

import argparse
import os
import random
import re
import shutil
import statistics
import sys
import time

import counted_demo
from counted_demo import harness

KEYS = (list("cybgjkadswexplth0123456789r") + ["space", "KP_Add", "KP_Subtract", "Up", "Down",
        "Left", "Right", "Home", "End", "Insert", "Delete", "Prior", "Next"])
CRASH_SIGNS = ("Segmentation", "AddressSanitizer", "runtime error:", "Aborted", "core dumped")
SAMPLE_EVERY = 5        # seconds
SHOT_EVERY = 20         # seconds at least between two screenshots
RSS_LIMIT = 16 * 1024   # KiB of growth after the warm-up
HEAP_LIMIT = 8 * 1024   # KiB of growth after the warm-up


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))


class Soak:
    def __init__(self, demo, seconds, seed):
        self.demo = demo
        self.seconds = seconds
        self.rng = random.Random(seed)
        self.samples = []  # (seconds since start, VmRSS in KiB, frames so far, malloc'd KiB)
        self.failures = []
        self.presses = self.screenshots = 0

    def sample(self, t):
        frames, heap = self.demo.counters()
        self.samples.append((t, rss_kib(self.demo.proc.pid), frames, heap // 1024))

    def run(self):
        demo, rng = self.demo, self.rng
        demo.start()
        wid = demo.find_window("Varonel", timeout=30)
        if wid is None:
            raise RuntimeError("no window: " + demo.stderr())
        demo.focus(wid)
        start = time.time()
        next_sample = start
        last_shot = -1e9
        while time.time() - start < self.seconds:
            if demo.proc.poll() is not None:
                self.failures.append(
                    f"the program ended by itself with code {demo.proc.returncode}")
                break
            now = time.time()
            if now >= next_sample:
                self.sample(now - start)
                next_sample += SAMPLE_EVERY
            roll = rng.random()
            if roll < 0.03 and now - last_shot >= SHOT_EVERY:
                keys = ["f"]
                last_shot = now
                self.screenshots += 1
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
            self.presses += 1
            for f in demo.files(r"screen\d\d\.raw"):
                os.remove(os.path.join(demo.dir, f))
        if not self.failures:
            self.sample(time.time() - start)
            demo.focus(wid)
            demo.hold("Escape")
            code = demo.wait_exit(timeout=20)
            if code != 0:
                self.failures.append(f"exit code {code}")
        err = demo.stderr()
        for sign in CRASH_SIGNS:
            if sign in err:
                self.failures.append("standard error shows " + sign)

    def write_samples(self, path):
        with open(path, "w") as f:
            f.write("seconds\tvmrss_kib\tframes\theap_kib\n")
            for t, rss, n, heap in self.samples:
                f.write(f"{t:.0f}\t{rss}\t{n}\t{heap}\n")

    def judge(self):
        """Prints the memory figures and adds the failures they show."""
        warm = min(60, self.seconds / 5)
        after = [s for s in self.samples if s[0] >= warm]

        def growth(column, label):
            """Median of the last minute less that of the first minute after the warm-up, in
            KiB: a median, so that a passing peak (a big texture that is freed again) does not
            count."""
            span = min(60, (after[-1][0] - after[0][0]) / 2)
            values = [s[column] for s in after]
            first = statistics.median(s[column] for s in after if s[0] < after[0][0] + span)
            last = statistics.median(s[column] for s in after if s[0] > after[-1][0] - span)
            print(f"{label}: min {min(values) / 1024:.1f} MiB, max {max(values) / 1024:.1f} "
                  f"MiB, first-minute median {first / 1024:.1f} MiB, last-minute median "
                  f"{last / 1024:.1f} MiB, growth {(last - first) / 1024:+.2f} MiB")
            return last - first

        if len(after) >= 4:
            print(f"samples after the warm-up of {warm:.0f} s: {len(after)}")
            if growth(1, "VmRSS") > RSS_LIMIT:
                self.failures.append("resident memory grew by more than 16 MiB after the warm-up")
            if growth(3, "held from malloc") > HEAP_LIMIT:
                self.failures.append(
                    "the bytes held from malloc grew by more than 8 MiB after the warm-up")
            stalls = [b[0] for a, b in zip(after, after[1:]) if b[2] == a[2]]
            if stalls:
                self.failures.append(f"no frame between samples ending at {stalls[:5]} s")
        else:
            self.failures.append("too few samples")
        last = self.samples[-1] if self.samples else (0, 0, 0, 0)
        print(f"duration {last[0]:.0f} s, key presses {self.presses}, screenshots "
              f"{self.screenshots}, frames {last[2]} (counted in tens)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--seconds", type=int, default=600, help="length of the run")
    parser.add_argument("--seed", type=int, default=9, help="seed of the key presses")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    xvfb = harness.Xvfb()
    # Frames and heap bytes are reported every tenth frame. The keys are held for a time, not
    # for frames: the harness does not wait on the counter here.
    demo = counted_demo.demo(xvfb, build, harness.WINDOWED_640,
                             env={"FRAME_COUNTER_EVERY": "10"})
    soak = Soak(demo, args.seconds, args.seed)
    try:
        soak.run()
        shutil.copy(demo.stderr_path, os.path.join(build, "soak-stderr.txt"))
    finally:
        demo.cleanup()
        xvfb.close()

    soak.write_samples(os.path.join(build, "soak-rss.tsv"))
    soak.judge()
    for f in soak.failures:
        print("FAILED: " + f)
    return 1 if soak.failures else 0


if __name__ == "__main__":
    sys.exit(main())
