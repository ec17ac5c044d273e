"""The command line of the real binary: options over the settings file, the usage for --help
and for a bad option, and the start state the options set."""

import csv
import io
import os
import time

import harness
from harness import DemoTestCase


class CommandLine(DemoTestCase):
    def test_help_prints_the_usage_and_ends_with_zero(self):
        demo = self.demo(args=["--help"], count_frames=False).start()
        self.assertEqual(demo.wait_exit(), 0)
        with open(demo.stdout_path) as f:
            usage = f.read()
        self.assertTrue(usage.startswith("usage: varonel"), usage)
        for option in ("--width", "--lights", "--size", "--technique", "--bench", "--frames",
                       "--bench-seconds"):
            self.assertIn(option, usage)
        self.assertIsNone(demo.find_window("Varonel", timeout=0.5))

    def test_a_bad_option_prints_why_and_the_usage_and_ends_with_one(self):
        for args, why in ((["--size", "100"], 'varonel: --size: "100" is not a power of two'),
                          (["--colour"], 'varonel: unknown option "--colour"'),
                          (["--width"], "varonel: --width needs a value")):
            with self.subTest(args=args):
                demo = self.demo(args=args, count_frames=False).start()
                self.assertEqual(demo.wait_exit(), 1)
                self.assertTrue(demo.stderr().startswith(why), demo.stderr())
                self.assertIn("usage: varonel", demo.stderr())

    def test_options_override_the_settings_file(self):
        # The file asks the question at 800 x 600; the command line says a window of 640 x 480.
        demo = self.demo(init_txt="fullscreen = m\nlanguage = 1\n",
                         args=["--width", "640", "--height=480", "--fullscreen", "n"]).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        self.assertTrue(demo.window_is(wid, 640, 480), demo.geometry(wid))
        self.assertNotIn("Cela obrazovka?", demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(5), demo.stderr())
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_the_language_option_asks_the_question_in_slovak(self):
        demo = self.demo(args=["--language", "1", "--fullscreen", "m"]).start()
        self.assertTrue(demo.wait_stderr("Nastavenie obrazovky (pocas behu pomocou F1): Cela obrazovka?"),
                        demo.stderr())
        demo.kill()

    def test_lights_and_size_set_the_start_state(self):
        # The statistics' row 2 names the shadow texture size and the number of lights.
        shots = {}
        for lights in ("0", "2"):
            demo = self.demo(init_txt=harness.WINDOWED_800, args=["--lights", lights, "--size", "16"])
            demo.start()
            wid = demo.find_window("Varonel")
            self.assertIsNotNone(wid, demo.stderr())
            demo.focus(wid)
            self.assertTrue(demo.wait_frames(5), demo.stderr())
            demo.hold("f")
            name = demo.wait_new_file(r"screen\d\d\.raw", [], 800 * 600 * 3)
            self.assertIsNotNone(name, demo.stderr())
            shots[lights] = harness.read_raw(os.path.join(demo.dir, name), 800, 600)
            demo.hold("Escape")
            self.assertEqual(demo.wait_exit(), 0)
        # Row 2 of the statistics shows "16 0" and "16 2": the same glyphs up to the last one.
        row = lambda shot, x0, x1: [harness.pixel(shot, 800, x, y) for y in range(32, 48)
                                    for x in range(x0, x1)]
        self.assertEqual(row(shots["0"], 0, 33), row(shots["2"], 0, 33))  # "16 "
        self.assertNotEqual(row(shots["0"], 33, 44), row(shots["2"], 33, 44))  # "0" and "2"


HEADER = ("platform,renderer,threads,technique,lights,size,frames,p50_ms,p90_ms,p99_ms,"
          "shadow_ms,camera_ms,p999_ms,max_ms,stability,width,height,rendered_size,truth_error,"
          "truth_error_shadowed")


class BenchmarkMode(DemoTestCase):
    def check_rows(self, text, cells, frames, size=(640, 480)):
        rows = list(csv.reader(io.StringIO(text)))
        self.assertEqual(",".join(rows[0]), HEADER)
        self.assertEqual([(r[3], r[4], r[5]) for r in rows[1:]], cells, text)
        for r in rows[1:]:
            self.assertEqual(r[0], "windows" if harness.under_wine() else "linux")
            self.assertTrue(r[1], "no renderer")
            self.assertEqual(int(r[6]), frames)
            p50, p90, p99, shadow, camera, p999, slowest, stability = (float(v) for v in r[7:15])
            self.assertTrue(0 < p50 <= p90 <= p99 <= p999 <= slowest, r)
            self.assertGreaterEqual(stability, 1, r)
            self.assertEqual((int(r[15]), int(r[16])), size, r)
            # The window holds every size asked for; without lights the cube maps draw nothing.
            self.assertEqual(int(r[17]), 0 if r[3] == "cube" and r[4] == "0" else int(r[5]), r)
            self.assertTrue(0 < camera, r)
            # Without lights nothing is rendered from them (the room's textures stay white), and
            # the part may time at 0.000.
            if r[4] == "0":
                self.assertGreaterEqual(shadow, 0, r)
            else:
                self.assertGreater(shadow, 0, r)
            # The held frame against the ray cast: the room's textures on the truth, the cube
            # maps near it.
            truth, shadowed = float(r[18]), float(r[19])
            self.assertLessEqual(truth, 0 if r[3] == "textures" else 0.02, r)
            self.assertTrue(truth <= shadowed <= 1, r)

    def test_the_benchmark_ends_by_itself_with_one_row_a_cell(self):
        demo = self.demo(init_txt=harness.WINDOWED_640, count_frames=False,
                         args=["--bench", "--frames", "5", "--bench-seconds", "0", "--lights", "0,2",
                               "--size=16,128", "--technique", "textures,cube",
                               "--csv", "rows.csv"]).start()
        self.assertEqual(demo.wait_exit(timeout=120), 0, demo.stderr())
        cells = [(t, n, s) for t in ("textures", "cube") for n in ("0", "2") for s in ("16", "128")]
        with open(os.path.join(demo.dir, "rows.csv")) as f:
            self.check_rows(f.read(), cells, 5)
        self.assertNotIn("Start FullScreen?", demo.stderr())
        # A progress line a cell, in order, then the table with a row a cell.
        err = demo.stderr()
        progress = [line for line in err.splitlines() if line.startswith("cell ")]
        self.assertEqual([line.split(":")[1].strip() for line in progress],
                         [f"{t}, {n} light{'s' if n != '1' else ''}, S = {s}" for t, n, s in cells],
                         err)
        self.assertEqual([line.split(":")[0] for line in progress],
                         [f"cell {i} of {len(cells)}" for i in range(1, len(cells) + 1)])
        table = err[err.index("technique  lights"):].strip().splitlines()
        self.assertEqual([tuple(row.split()[:3]) for row in table[1:]], cells)

    def test_a_cell_runs_for_the_seconds_asked_when_its_frames_take_less(self):
        demo = self.demo(init_txt=harness.WINDOWED_640, count_frames=False,
                         args=["--bench", "--frames", "2", "--bench-seconds", "1.5", "--lights", "0",
                               "--csv", "rows.csv"]).start()
        started = time.monotonic()
        self.assertEqual(demo.wait_exit(timeout=120), 0, demo.stderr())
        # The timed frames and, without timer queries, as long again for the parts.
        self.assertGreaterEqual(time.monotonic() - started, 1.5)
        with open(os.path.join(demo.dir, "rows.csv")) as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 1)
        self.assertGreater(int(rows[0]["frames"]), 2, rows)

    def test_the_window_title_names_the_cell_that_runs(self):
        demo = self.demo(init_txt=harness.WINDOWED_640, count_frames=False,
                         args=["--bench", "--frames", "100000", "--lights", "10", "--size", "512",
                               "--csv", "rows.csv"]).start()
        wid = demo.find_window("Varonel - benchmark, cell 1 of 1: textures, 10 lights, S = 512",
                               timeout=60)
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(timeout=60), 3, demo.stderr())

    def test_without_a_file_the_rows_go_to_standard_output(self):
        # The settings ask the question: the benchmark asks nothing.
        demo = self.demo(init_txt="fullscreen = m\n", count_frames=False,
                         args=["--bench", "--frames=3", "--bench-seconds=0"]).start()
        self.assertEqual(demo.wait_exit(timeout=120), 0, demo.stderr())
        with open(demo.stdout_path) as f:
            self.check_rows(f.read(), [("textures", "2", "128")], 3, size=(800, 600))
        # Standard error has what a person reads, and nothing else: the cell's line, the table.
        lines = demo.stderr().strip().splitlines()
        self.assertEqual(len(lines), 3, demo.stderr())
        self.assertRegex(lines[0], r"^cell 1 of 1: textures, 2 lights, S = 128: median [0-9.]+ ms, "
                                   r"[0-9.]+ frames a second, p99 [0-9.]+ ms$")
        self.assertEqual(lines[1].split(), ["technique", "lights", "size", "median", "ms",
                                            "frames/s", "p99", "ms"])
        self.assertEqual(lines[2].split()[:3], ["textures", "2", "128"])


if __name__ == "__main__":
    harness.main()
