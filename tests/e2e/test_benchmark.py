"""The benchmark mode's file and its ends: a name that is no regular file or a symbolic link is
refused before any cell runs, a write that fails ends the run at once saying why and leaves no
file, an existing file is replaced whole; an interrupted run (a termination signal, Escape,
the close button) and a run that can measure no cell end with exit code 3, naming the cells
left out, the rows measured so far in the file."""

import csv
import os
import signal
import time
import unittest
from dataclasses import dataclass

import harness
from harness import DemoTestCase, WINDOWED_640

QUICK = ["--bench", "--frames", "3", "--bench-seconds", "0"]
# 66 short cells, each titled as it runs.
MANY = ["--bench", "--frames", "20", "--bench-seconds", "0", "--lights", "0,1,2,3,4,5,6,7,8,9,10",
        "--size", "16,32,64,128,256,512"]
THIRD_CELL = "Varonel - benchmark, cell 3 of 66: textures, 0 lights, S = 64"
# Mesa offers a context without GLSL 1.20: the cube maps cannot run.
WITHOUT_GLSL_120 = {"MESA_GL_VERSION_OVERRIDE": "2.0", "MESA_GLSL_VERSION_OVERRIDE": "110"}


def rows_of(path):
    with open(path, newline="") as f:
        return list(csv.reader(f))


class BenchmarkFile(DemoTestCase):
    def run_bench(self, args, prepare=None, launcher=None, env=None, timeout=120):
        demo = self.demo(init_txt=WINDOWED_640, count_frames=False, prepare=prepare,
                         launcher=launcher, env=env, args=QUICK + list(args)).start()
        started = time.monotonic()
        code = demo.wait_exit(timeout=timeout)
        return demo, code, time.monotonic() - started

    def test_a_name_that_is_no_regular_file_is_refused_before_any_cell(self):
        @dataclass
        class Case:
            name: str
            make: object       # makes the file in the scratch folder; None: the name is absolute
            csv_name: str
            why: str
            systems: tuple = ("linux",)  # where the kind of file exists

        def fifo(folder):
            os.mkfifo(os.path.join(folder, "rows.csv"))

        def folder(folder):
            os.mkdir(os.path.join(folder, "rows.csv"))

        def link(folder):
            with open(os.path.join(folder, "target.csv"), "w") as f:
                f.write("kept\n")
            os.symlink("target.csv", os.path.join(folder, "rows.csv"))

        cases = [Case("a FIFO without a reader", fifo, "rows.csv", "not a regular file"),
                 Case("a folder", folder, "rows.csv", "not a regular file", ("linux", "windows")),
                 Case("a full device", None, "/dev/full", "not a regular file"),
                 Case("a device name of Windows", None, "NUL", "not a regular file", ("windows",)),
                 Case("a symbolic link", link, "rows.csv", "a symbolic link, which is not replaced")]
        for case in cases:
            if ("windows" if harness.under_wine() else "linux") not in case.systems:
                continue
            with self.subTest(case.name):
                demo, code, _ = self.run_bench(["--csv", case.csv_name], prepare=case.make,
                                               timeout=30)
                self.assertEqual(code, 1, demo.stderr())
                self.assertEqual(demo.stderr().splitlines(),
                                 [f"varonel: cannot write {case.csv_name}: {case.why}"])
                entries = sorted(os.listdir(demo.dir))
                self.assertFalse([e for e in entries if "partial" in e], entries)
                if case.make is link:
                    with open(os.path.join(demo.dir, "target.csv")) as f:
                        self.assertEqual(f.read(), "kept\n")

    def test_an_existing_file_is_replaced_whole(self):
        def old_rows(folder):
            with open(os.path.join(folder, "rows.csv"), "w") as f:
                f.write("old\n" * 1000)

        demo, code, _ = self.run_bench(["--csv", "rows.csv"], prepare=old_rows)
        self.assertEqual(code, 0, demo.stderr())
        rows = rows_of(os.path.join(demo.dir, "rows.csv"))
        self.assertEqual(rows[0][0], "platform")
        self.assertEqual(len(rows), 2)
        self.assertEqual(sorted(os.listdir(demo.dir)), ["data", "rows.csv", "stderr.txt", "stdout.txt"])

    @unittest.skipIf(harness.under_wine(), "a file size limit is a POSIX resource limit")
    def test_a_write_that_fails_ends_the_run_at_once_and_leaves_no_file(self):
        # The header and one row fit in 380 bytes (about 180 and 140), the second row does
        # not. Standard error goes through a pipe, which no file size limit holds.
        demo, code, _ = self.run_bench(
            ["--lights", "0,1,2,3,4,5", "--csv", "rows.csv"],
            launcher=["bash", "-c", 'set -o pipefail; prlimit --fsize=380 -- "$@" 2>&1 | cat >&2',
                      "bash"])
        self.assertEqual(code, 1, demo.stderr())
        err = demo.stderr()
        self.assertIn(f"varonel: cannot write rows.csv: {os.strerror(27)}\n", err)  # EFBIG
        self.assertIn("varonel: nothing written; left out: cells 2 to 6 of 6\n", err)
        self.assertEqual([line for line in err.splitlines() if line.startswith("cell ")][-1][:12],
                         "cell 1 of 6:")
        self.assertEqual(sorted(os.listdir(demo.dir)), ["data", "stderr.txt", "stdout.txt"])

    @unittest.skipIf(harness.under_wine(), "a pipe's reader going away is a POSIX signal")
    def test_rows_to_a_closed_pipe_fail_with_the_reason(self):
        # Standard output is a pipe whose reader has gone: a write fails, no signal ends it.
        demo, code, _ = self.run_bench(
            [], launcher=["bash", "-c", 'set -o pipefail; exec 3>&1; "$@" | (exec 3>&-; true)',
                          "bash"])
        self.assertEqual(code, 1, demo.stderr())
        self.assertIn(f"varonel: cannot write the rows to standard output: {os.strerror(32)}",
                      demo.stderr())  # EPIPE

    def test_a_run_that_can_measure_no_cell_ends_with_three(self):
        demo, code, _ = self.run_bench(["--technique", "cube", "--csv", "rows.csv"],
                                       env=WITHOUT_GLSL_120)
        self.assertEqual(code, 3, demo.stderr())
        self.assertIn("varonel: no cell measured; left out: cell 1 of 1", demo.stderr())
        self.assertEqual(len(rows_of(os.path.join(demo.dir, "rows.csv"))), 1)  # the header
        # One technique of two: the other's cells are measured, and the end is a normal one.
        demo, code, _ = self.run_bench(["--technique", "cube,textures", "--csv", "rows.csv"],
                                       env=WITHOUT_GLSL_120)
        self.assertEqual(code, 0, demo.stderr())
        self.assertIn("varonel: left out: cell 1 of 2", demo.stderr())
        self.assertEqual([r[3] for r in rows_of(os.path.join(demo.dir, "rows.csv"))[1:]],
                         ["textures"])


class RenderedSize(DemoTestCase):
    def test_a_row_gives_the_size_rendered_beside_the_size_asked(self):
        # The room's squares fit the drawable, drawn in the back buffer (without framebuffer
        # objects) or in framebuffers alike: in a 16 x 16 window their side is 16 at most.
        for name, env in (("without framebuffers",
                           {"MESA_GL_VERSION_OVERRIDE": "2.1",
                            "MESA_EXTENSION_OVERRIDE": "-GL_ARB_framebuffer_object "
                                                       "-GL_EXT_framebuffer_object"}),
                          ("with framebuffers", {})):
            with self.subTest(name):
                demo = self.demo(init_txt="width = 16\nheight = 16\nfullscreen = n\n",
                                 count_frames=False, env=env,
                                 args=QUICK + ["--size", "8,512", "--csv", "rows.csv"]).start()
                self.assertEqual(demo.wait_exit(timeout=120), 0, demo.stderr())
                with open(os.path.join(demo.dir, "rows.csv"), newline="") as f:
                    rows = list(csv.DictReader(f))
                # Windows keeps a window's frame wide enough for its buttons: the drawable is
                # wider there, and as low.
                width = "16" if not harness.under_wine() else rows[0]["width"]
                self.assertGreaterEqual(int(width), 16)
                self.assertEqual([(r["width"], r["height"], r["size"], r.get("rendered_size"))
                                  for r in rows],
                                 [(width, "16", "8", "8"), (width, "16", "512", "16")])


@dataclass
class Interruption:
    name: str
    act: object      # (test, demo, wid) -> None: ends the run


def by_signal(sig):
    return lambda test, demo, wid: os.kill(demo.proc.pid, sig)


def by_escape(test, demo, wid):
    demo.focus(wid)
    demo.hold("Escape")


def by_close_button(test, demo, wid):
    demo.close_window(wid)


INTERRUPTIONS = [Interruption("SIGTERM", by_signal(signal.SIGTERM)),
                 Interruption("SIGINT", by_signal(signal.SIGINT)),
                 Interruption("SIGHUP", by_signal(signal.SIGHUP)),
                 Interruption("Escape", by_escape),
                 Interruption("the close button", by_close_button)]


class InterruptedBenchmark(DemoTestCase):
    def test_an_interrupted_run_ends_with_three_and_keeps_the_rows_measured(self):
        for case in INTERRUPTIONS:
            if harness.under_wine() and case.name.startswith("SIG"):
                continue  # a Windows program gets no POSIX signals
            with self.subTest(case.name):
                self.run_case(case)

    def run_case(self, case):
        demo = self.demo(init_txt=WINDOWED_640, count_frames=False,
                         args=MANY + ["--csv", "rows.csv"]).start()
        try:
            wid = demo.find_window(THIRD_CELL, timeout=60)
            self.assertIsNotNone(wid, demo.stderr())
            case.act(self, demo, wid)
            self.assertEqual(demo.wait_exit(timeout=30), 3, demo.stderr())
            rows = rows_of(os.path.join(demo.dir, "rows.csv"))
            measured = len(rows) - 1
            self.assertGreaterEqual(measured, 2, rows)
            self.assertLess(measured, 66, "the run was not interrupted")
            self.assertEqual([(r[4], r[5]) for r in rows[1:3]], [("0", "16"), ("0", "32")])
            self.assertIn("varonel: the benchmark was interrupted; left out: "
                          f"cells {measured + 1} to 66 of 66", demo.stderr())
            self.assertFalse([e for e in os.listdir(demo.dir) if "partial" in e])
        finally:
            demo.kill()


if __name__ == "__main__":
    harness.main()
