"""SIGTERM and SIGINT, and the other signals that ask a program to end (SIGHUP, SIGQUIT, SIGUSR1,
SIGUSR2, SIGALRM), end the program promptly, with exit code 0, whatever it is doing: asking the
start-up question, showing a load error, running, or writing a large screenshot, which it
leaves unwritten. Nothing it started may outlive it: no message box stays on the screen, no
helper process in its process group, no part of a file. SIGPIPE ends nothing."""

import os
import signal
import sys
import time
import unittest
from dataclasses import dataclass

import harness
from harness import DemoTestCase, WINDOWED_640


def without_earth(folder):
    os.remove(os.path.join(folder, "data", "earth.jpg"))


def catches_sigterm(pid):
    """Whether the process has a handler for SIGTERM (its SigCgt mask in /proc)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) >> (signal.SIGTERM - 1) & 1 == 1
    except OSError:
        pass
    return False


@dataclass
class Situation:
    name: str
    init_txt: str
    prepare: object
    window: str      # the title of the window that shows the program has got there


SITUATIONS = [
    Situation("the start-up question", None, None, "Start FullScreen?"),
    Situation("a load-error box", WINDOWED_640, without_earth, "Picture not loaded"),
    Situation("running", WINDOWED_640, None, "Varonel"),
]


TERMINATION_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT,
                       signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM)


@unittest.skipIf(harness.under_wine(), "a Windows program gets no POSIX signals: Wine itself "
                 "ends it at SIGTERM and leaves SIGINT to programs with a console")
class TerminationSignals(DemoTestCase):
    def test_a_termination_signal_ends_the_program_and_its_boxes(self):
        for situation in SITUATIONS:
            for sig in TERMINATION_SIGNALS:
                with self.subTest(situation=situation.name, signal=sig.name):
                    self.run_case(situation, sig)

    def run_case(self, situation, sig):
        demo = self.demo(init_txt=situation.init_txt, prepare=situation.prepare).start()
        try:
            self.assertIsNotNone(demo.find_window(situation.window), demo.stderr())
            os.kill(demo.proc.pid, sig)
            self.assertEqual(demo.wait_exit(timeout=10), 0, demo.stderr())
            self.assertTrue(harness.wait_until(lambda: not demo.group_processes(), timeout=5),
                            f"left running: {demo.group_processes()}")
            self.assertTrue(harness.wait_until(lambda: not self.titled_windows(demo), timeout=5),
                            f"left on the screen: {self.titled_windows(demo)}")
        finally:
            demo.kill()

    def test_a_signal_at_any_moment_of_the_start_ends_the_program_with_exit_code_zero(self):
        # From the moment the process runs code of its own (the loader has mapped its
        # libraries; before any of them initialises) through loading the scene to the first
        # frames: never a death by the signal, never a wait for the load.
        for delay in (0, 0.002, 0.01, 0.03, 0.08, 0.15, 0.3, 0.6):
            with self.subTest(delay=delay):
                demo = self.demo(init_txt=WINDOWED_640, count_frames=False).start()
                try:
                    self.assertTrue(harness.wait_until(lambda: catches_sigterm(demo.proc.pid),
                                                       timeout=10, interval=0.0005))
                    time.sleep(delay)
                    os.kill(demo.proc.pid, signal.SIGTERM)
                    self.assertEqual(demo.wait_exit(timeout=10), 0, demo.stderr())
                    self.assertTrue(harness.wait_until(lambda: not demo.group_processes(), 5),
                                    f"left running: {demo.group_processes()}")
                finally:
                    demo.kill()

    def test_a_signal_ends_a_start_that_waits_on_a_data_file(self):
        # A FIFO in the place of a texture: opening it would wait for a writer that never comes.
        def fifo_earth(folder):
            path = os.path.join(folder, "data", "earth.jpg")
            os.remove(path)
            os.mkfifo(path)

        demo = self.demo(init_txt=WINDOWED_640, prepare=fifo_earth, count_frames=False).start()
        try:
            time.sleep(1.5)
            os.kill(demo.proc.pid, signal.SIGTERM)
            self.assertEqual(demo.wait_exit(timeout=10), 0, demo.stderr())
            self.assertTrue(harness.wait_until(lambda: not self.titled_windows(demo), timeout=5),
                            f"left on the screen: {self.titled_windows(demo)}")
        finally:
            demo.kill()

    def test_a_closed_pipe_ends_nothing(self):
        demo = self.demo(init_txt=WINDOWED_640, count_frames=True).start()
        try:
            self.assertIsNotNone(demo.find_window("Varonel"), demo.stderr())
            self.assertTrue(demo.wait_frames(3), demo.stderr())
            os.kill(demo.proc.pid, signal.SIGPIPE)
            self.assertTrue(demo.wait_frames(5), "the program stopped at SIGPIPE")
            os.kill(demo.proc.pid, signal.SIGTERM)
            self.assertEqual(demo.wait_exit(timeout=10), 0, demo.stderr())
        finally:
            demo.kill()

    def test_a_signal_during_a_large_screenshot_ends_the_program_soon_and_leaves_no_file(self):
        # An 8192 x 8192 shot: 201 MB of raw pixels and their PNG, seconds of writing.
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                demo = self.demo(init_txt="width = 8192\nheight = 8192\nfullscreen = n\n",
                                 count_frames=True, args=["--lights", "0"]).start()
                try:
                    wid = demo.find_window("Varonel", timeout=60)
                    self.assertIsNotNone(wid, demo.stderr())
                    self.assertTrue(demo.wait_frames(2, timeout=60), demo.stderr())
                    demo.focus(wid)
                    demo.x("xdotool", "key", "f")
                    self.assertTrue(harness.wait_until(lambda: demo.files(r"screen.*"), timeout=30),
                                    "no screenshot begun")
                    time.sleep(0.3)
                    os.kill(demo.proc.pid, sig)
                    signalled = time.monotonic()
                    self.assertEqual(demo.wait_exit(timeout=30), 0, demo.stderr())
                    took = time.monotonic() - signalled
                    sys.stderr.write(f"[{sig.name}: ended {took:.2f} s after the signal] ")
                    # Writing the whole shot takes seconds (3.9 s with stb's PNG encoder).
                    self.assertLess(took, 1.5, "the shot was written to its end first")
                    self.assertEqual(demo.files(r"screen.*"), [])
                    self.assertIn("Screenshot not saved: the program is ending", demo.stderr())
                finally:
                    demo.kill()

    @staticmethod
    def titled_windows(demo):
        return [title for _, title in demo.top_windows() if title]


if __name__ == "__main__":
    harness.main()
