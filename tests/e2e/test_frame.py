"""The whole frame as a user sees it: statistics, help, the shadow texture preview with a known
shadow in it, lights, language, hiding an object, screenshots, F1 and Escape, read back from
the demo's own screenshot files."""

import os
import unittest

import harness
from harness import DemoTestCase, WINDOWED_800, pixel, read_raw, wait_until

W, H = 800, 600


def region(data, x0, y0, x1, y1):
    """The pixels of columns x0..x1-1 and rows y0..y1-1 (row 0 at the top)."""
    return [pixel(data, W, x, y) for y in range(y0, y1) for x in range(x0, x1)]


def mean(pixels):
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def difference(a, b):
    return sum(abs(p - q) for pa, pb in zip(a, b) for p, q in zip(pa, pb)) / (3.0 * len(a))


def bright_count(pixels, level=200):
    return sum(1 for p in pixels if min(p) >= level)


# The preview with one light at the camera's start position (2, 2, 8) and only the sphere
# (radius 0.4 at (2.5, 3, 2)) shown: the sphere's shadow falls on the back wall around (2.67,
# 3.33), which is column 100, row 125 from the bottom of the back wall's square (overlay x 200
# to 349, y 200 to 349; screen rows 399 to 250). Regions are columns x0..x1-1 and screen rows
# y0..y1-1, at least 3 pixels inside a square's edge, where a clamped texture may blend with
# its border.
SHADOW_CORE = (290, 265, 310, 285)   # covered however the sphere's ten sides are turned
NO_SHADOW = [
    ("left wall", (53, 253, 197, 397)),
    ("right wall", (353, 253, 497, 397)),
    ("floor", (203, 403, 347, 547)),
    ("ceiling", (203, 103, 347, 247)),
    ("back wall, left of the shadow", (203, 253, 273, 397)),
    ("back wall, right of the shadow", (328, 253, 347, 397)),
    ("back wall, below the shadow", (273, 302, 328, 397)),
]
SHADOW_LEVEL = 51   # 0.2 of white: one light, one darkening
WHITE = 255


def assert_sphere_shadow(test, preview):
    """The preview of that scene (also the browser program's, tests/web) shows the sphere's
    shadow on the back wall and nothing else."""
    core = region(preview, *SHADOW_CORE)
    test.assertAlmostEqual(mean(core), SHADOW_LEVEL, delta=3,
                           msg="no shadow of the sphere where it falls on the back wall")
    test.assertLessEqual(max(max(p) for p in core), SHADOW_LEVEL + 5)
    for name, box in NO_SHADOW:
        lit = region(preview, *box)
        test.assertGreaterEqual(min(min(p) for p in lit), WHITE - 5, f"shade on the {name}")


class Frame(DemoTestCase):
    def start(self):
        demo = self.demo(init_txt=WINDOWED_800).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        return demo, wid

    def shot(self, demo, *held):
        """Holds the keys, presses F while they are down, and returns the new screenshot once
        its file is complete."""
        before = demo.files(r"screen\d\d\.raw")
        for k in held:
            demo.x("xdotool", "keydown", k)
        demo.hold("f")  # every frame that sees F down sees the keys pressed before it too
        for k in reversed(held):
            demo.x("xdotool", "keyup", k)
        name = demo.wait_new_file(r"screen\d\d\.raw", before, W * H * 3)
        self.assertIsNotNone(name, "no screenshot was written")
        return name, read_raw(os.path.join(demo.dir, name), W, H)

    def test_screenshots_statistics_help_preview_and_escape(self):
        demo, wid = self.start()
        name, plain = self.shot(demo)
        self.assertEqual(name, "screen00.raw")
        # The statistics: three rows of white text in the top left corner.
        for row in range(3):
            self.assertGreater(bright_count(region(plain, 0, 16 * row, 120, 16 * row + 16)), 5,
                               f"no text on statistics row {row}")
        # The object name "Anuloid" at column 15 of row 0.
        self.assertGreater(bright_count(region(plain, 165, 0, 250, 16)), 5)

        name, helped = self.shot(demo, "h")
        self.assertEqual(name, "screen01.raw")
        # The panel darkens the right edge of the picture to 40 percent.
        edge_plain = region(plain, 770, 60, 800, 480)
        edge_help = region(helped, 770, 60, 800, 480)
        self.assertLess(mean(edge_help), 0.6 * mean(edge_plain) + 2)
        # "Program: Varonel" on row 3 from column 15 (y 536 from the bottom: rows 48 to 63).
        self.assertGreater(bright_count(region(helped, 165, 48, 345, 64)), 20)
        self.assertEqual(bright_count(region(plain, 165, 48, 345, 64), 250), 0)

        demo.hold("t")
        name, preview = self.shot(demo)
        # Five grey squares of 150 pixels laid out as an unfolded box (y from the bottom).
        for x, y in [(200, 200), (50, 200), (350, 200), (200, 50), (200, 350)]:
            square = region(preview, x + 10, H - y - 140, x + 140, H - y - 10)
            grey = sum(1 for p in square if max(p) - min(p) <= 3)
            self.assertGreater(grey / len(square), 0.9, f"square at {x}, {y} is not a shadow texture")
            self.assertGreater(mean(square), 100)
        demo.hold("t")
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)
        for f in demo.files(r"screen\d\d\.raw"):
            self.assertEqual(os.path.getsize(os.path.join(demo.dir, f)), W * H * 3)

    def test_a_screenshot_is_told_on_the_line_under_the_statistics(self):
        demo, wid = self.start()
        line = lambda shot: region(shot, 0, 48, 220, 64)  # row 3: "saved screen00.png"
        _, first = self.shot(demo)
        # The next shot, taken at once, shows what the frames after the first one say, where
        # the first showed nothing, or what the window's start said (the pointer's capture).
        _, second = self.shot(demo)
        self.assertGreater(bright_count(line(second)), 20, "no line under the statistics")
        changed = sum(1 for a, b in zip(line(first), line(second)) if a != b)
        self.assertGreater(changed, 20, "the line does not tell the screenshot")
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_quick_taps_at_a_slow_frame_each_take_a_screenshot(self):
        # One rasteriser thread, ten lights and 512 texels make the frame slow; each tap's
        # press and release then arrive between two frames, and each must still act once.
        demo = self.demo(init_txt=WINDOWED_800, env={"LP_NUM_THREADS": "1"}).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(5), demo.stderr())
        for key in ["KP_Add"] * 8 + ["9"]:
            demo.hold(key)
        taps = 10
        for _ in range(taps):
            demo.x("xdotool", "key", "f")
            self.assertTrue(demo.wait_frames(2), demo.stderr())
        wait_until(lambda: len(demo.files(r"screen\d\d\.png")) >= taps, timeout=10)
        raws = demo.files(r"screen\d\d\.raw")
        self.assertEqual(raws, [f"screen{i:02d}.raw" for i in range(taps)])
        self.assertEqual(demo.files(r"screen\d\d\.png"), [f"screen{i:02d}.png" for i in range(taps)])
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_two_taps_between_the_same_two_frames_take_one_screenshot(self):
        # The frame takes a key-down since the last frame once, however many came: a one-shot
        # key acts at most once a frame, as auto-repeat is taken at the frame rate. Two taps
        # sent at once during a slow frame both reach the next one; an attempt during which a
        # frame ended may have split them, and is tried again.
        demo = self.demo(init_txt=WINDOWED_800, env={"LP_NUM_THREADS": "1"}).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(5), demo.stderr())
        for key in ["KP_Add"] * 8 + ["9"]:
            demo.hold(key)
        landed = False
        for _ in range(5):
            before = demo.files(r"screen\d\d\.raw")
            frame = demo.frames()
            demo.x("xdotool", "key", "--delay", "0", "f", "f")
            between = demo.frames() == frame
            self.assertTrue(demo.wait_frames(3), demo.stderr())
            wait_until(lambda: len(demo.files(r"screen\d\d\.png")) > len(before), timeout=10)
            self.assertTrue(demo.wait_frames(2), demo.stderr())
            taken = sorted(set(demo.files(r"screen\d\d\.raw")) - set(before))
            if between:
                self.assertEqual(len(taken), 1, taken)
                landed = True
                break
        self.assertTrue(landed, "every attempt's taps had a frame's end between them")
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    @unittest.skipIf(harness.under_wine(), "a file size limit is a POSIX resource limit")
    def test_a_screenshot_beyond_the_file_size_limit_fails_and_the_program_goes_on(self):
        # The shot's 1,440,000 raw bytes pass the limit; its standard error stays well below.
        demo = self.demo(init_txt=WINDOWED_800, launcher=["prlimit", "--fsize=300000"]).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(5), demo.stderr())
        demo.hold("f")
        self.assertTrue(demo.wait_stderr("Screenshot not saved: cannot write screen00.raw: "),
                        demo.stderr())
        self.assertTrue(demo.wait_frames(5), "the program stopped after the failed shot")
        self.assertEqual(demo.files(r"screen.*"), [])
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_preview_shows_the_shadow_of_one_object_from_one_light(self):
        demo, wid = self.start()
        # Both start lights off, then one at the camera, which has not moved.
        for key in ("KP_Subtract", "KP_Subtract", "KP_Add"):
            demo.hold(key)
        # Hide the torus (selected at the start), keep the sphere, hide the cross and the
        # four polyhedra.
        demo.hold("k")
        demo.hold("space")
        for _ in range(5):
            demo.hold("space")
            demo.hold("k")
        demo.hold("t")
        _, preview = self.shot(demo)
        assert_sphere_shadow(self, preview)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_lights_language_and_hiding_an_object(self):
        demo, wid = self.start()
        demo.hold("c")  # stop spinning, so that pictures can be compared
        _, two = self.shot(demo)
        demo.hold("KP_Add")
        _, three = self.shot(demo)
        row2 = (0, 32, 100, 48)
        self.assertGreater(difference(region(two, *row2), region(three, *row2)), 2,
                           "row 2 did not change after adding a light")
        demo.hold("KP_Subtract")
        _, back = self.shot(demo)
        self.assertLess(difference(region(two, *row2), region(back, *row2)), 1)

        # A light added at the camera shows its marker once the camera has flown back from it.
        demo.hold("KP_Add")
        demo.hold("Down", seconds=0.4)
        _, marker = self.shot(demo)
        demo.hold("KP_Subtract")
        _, no_marker = self.shot(demo)
        centre = (385, 285, 415, 315)
        self.assertGreater(bright_count(region(marker, *centre), 200), 50, "no marker at the new light")
        self.assertLess(bright_count(region(no_marker, *centre), 200), 10, "the marker stayed")
        demo.hold("r")  # the camera back at its start pose

        _, english = self.shot(demo, "h")
        demo.hold("ctrl+l")
        _, slovak = self.shot(demo, "h")
        controls = (110, 80, 320, 96)  # row 5: "Controls:" / "Pouzivane klavesy:"
        self.assertGreater(difference(region(english, *controls), region(slovak, *controls)), 5)
        title = (165, 48, 345, 64)  # row 3 reads the same in both languages
        self.assertLess(difference(region(english, *title), region(slovak, *title)), 3)

        # Space selects the sphere (after the torus); K hides it and shows it again.
        demo.hold("space")
        sphere = (425, 140, 500, 220)
        _, shown = self.shot(demo)
        demo.hold("k")
        _, hidden = self.shot(demo)
        demo.hold("k")
        _, again = self.shot(demo)
        self.assertGreater(difference(region(shown, *sphere), region(hidden, *sphere)), 10)
        self.assertLess(difference(region(shown, *sphere), region(again, *sphere)), 3)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_f1_keeps_lights_and_object_positions(self):
        demo, wid = self.start()
        demo.hold("c")
        demo.hold("KP_Add")
        demo.hold("d", frames=20)  # move the torus along +x
        _, before = self.shot(demo)
        # Fullscreen (at the screen's own size, as Xvfb has no 800 x 600 mode) and back.
        for _ in range(2):
            wid = demo.press_until_new_window(wid, "F1")
            self.assertIsNotNone(wid, demo.stderr())
            demo.focus(wid)
            self.assertTrue(demo.wait_frames(3), demo.stderr())
        self.assertTrue(demo.window_is(wid, W, H), demo.geometry(wid))
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        _, after = self.shot(demo)
        row2 = (0, 32, 100, 48)
        self.assertLess(difference(region(before, *row2), region(after, *row2)), 1)
        # The same view of the room with the same objects: the camera starts afresh at its
        # start pose, and the camera was never moved.
        self.assertLess(difference(region(before, 0, 60, W, H), region(after, 0, 60, W, H)), 4)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)


    def test_the_frame_equals_the_reference_builds_frame(self):
        """The same frame drawn by another build of the program (the Windows one under Wine
        against the Linux one): the room under three lights and the help panel are the same in every pixel below the statistics rows. Every object spins with the
        clock, so two runs cannot show one at the same angle: all seven are hidden."""
        reference = harness.ARGS.reference_binary
        if not reference:
            self.skipTest("no --reference-binary given")
        pictures = []
        for binary, launcher in ((harness.ARGS.binary, None), (reference, [])):
            demo = self.demo(init_txt=WINDOWED_800, binary=binary, launcher=launcher).start()
            wid = demo.find_window("Varonel")
            self.assertIsNotNone(wid, demo.stderr())
            demo.focus(wid)
            self.assertTrue(demo.wait_frames(10), demo.stderr())
            demo.hold("k")  # the torus, selected at the start
            for _ in range(6):
                demo.hold("space")
                demo.hold("k")
            demo.hold("KP_Add")  # a third light, at the camera
            pictures.append(self.shot(demo, "h")[1])
            demo.hold("Escape")
            self.assertEqual(demo.wait_exit(), 0)
        below_statistics = 3 * 16 * W * 3
        differing = [i // 3 for i in range(below_statistics, W * H * 3)
                     if pictures[0][i] != pictures[1][i]]
        self.assertEqual(len(differing), 0,
                         f"{len(set(differing))} pixels differ, the first at "
                         f"{[(p % W, p // W) for p in sorted(set(differing))[:5]]}")


if __name__ == "__main__":
    harness.main()
