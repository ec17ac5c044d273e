#!/usr/bin/env python3
"""scripts/run-demo.sh as a new user without a display meets it: one line with the first keys,
the demo run under Xvfb, and a picture of its window (not of the whole virtual screen) in
docs/headless-run.png."""
import os
import struct
import subprocess
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PICTURE = os.path.join(ROOT, "docs", "headless-run.png")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", head
    return struct.unpack(">II", head[16:24])


class RunDemoWithoutADisplay(unittest.TestCase):
    def test_names_the_first_keys_and_saves_the_window(self):
        if os.path.exists(PICTURE):
            os.remove(PICTURE)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run = subprocess.run(["bash", os.path.join(ROOT, "scripts", "run-demo.sh")], env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=900)
        self.assertEqual(run.returncode, 0, run.stderr)
        first = [line for line in run.stdout.splitlines() if line.startswith("Varonel:")]
        self.assertEqual(len(first), 1, run.stdout)
        for words in ("H for help", "mouse", "Escape to quit"):
            self.assertIn(words, first[0])
        self.assertIn("No display found", run.stdout)
        # The committed settings open an 800 x 600 window; Xvfb's screen is 1024 x 768.
        self.assertEqual(png_size(PICTURE), (800, 600))


if __name__ == "__main__":
    unittest.main(verbosity=2)
