"""Seeing the difference in the running program: key O splits the window into the room
textures left of a divider and the other technique right of it, comma and period move the
divider, F saves what is on screen, and the split outlives Ctrl+L, a resize and F1; where the
cube maps cannot run, O says why and nothing changes. Key Z shows the error map against the
ray cast: a figure of 0 for the room textures at the default scene and at 10 x 512, a figure
above 0 and tinted pixels for the cube maps at 10 x 128, each half of a split view its own.

The figures are read from the line the program writes under VARONEL_TRACE=1 when a map is
made; the pictures from its screenshots."""

import os
import re
import unittest

import harness
from harness import DemoTestCase, WINDOWED_800, pixel, read_raw

W, H = 800, 600
TEXT = 6 * 16  # the statistics rows, the lines under them and the labels on row 5
DIVIDER = (240, 240, 240)
FIGURE_LINE = re.compile(
    r"^error map, (\S+), columns (\d+) to (\d+): (\d+) of (\d+) compared pixels differ "
    r"\(([0-9.]+)\), (\d+) darker, (\d+) lighter, (\d+) not compared", re.M)


def differing(a, b, width, x0, x1, y0=TEXT, y1=None):
    """The pixels of columns x0 ... x1 - 1 and rows y0 ... y1 - 1 (from the top) in which two
    pictures of that width differ."""
    y1 = len(a) // (3 * width) if y1 is None else y1
    count = 0
    for y in range(y0, y1):
        row = y * width * 3
        if a[row + 3 * x0:row + 3 * x1] != b[row + 3 * x0:row + 3 * x1]:
            count += sum(a[row + 3 * x:row + 3 * x + 3] != b[row + 3 * x:row + 3 * x + 3]
                         for x in range(x0, x1))
    return count


def divider_at(shot, width, column):
    """Whether columns column - 2 and column - 1 are the divider's light line below the text,
    and the columns beside it are not."""
    height = len(shot) // (3 * width)
    line = all(pixel(shot, width, x, y) == DIVIDER
               for y in range(TEXT, height, 7) for x in (column - 2, column - 1))
    beside = sum(pixel(shot, width, x, y) == DIVIDER
                 for y in range(TEXT, height, 7) for x in (column - 3, column))
    return line and beside < (height - TEXT) // 7


def text_pixels(shot, base, row, x0, x1, width=W):
    """The pixels of text row `row` between columns x0 and x1 that are white text in the shot
    and were clearly darker in base."""
    count = 0
    for y in range(16 * row, 16 * row + 16):
        for x in range(x0, x1):
            a, b = pixel(shot, width, x, y), pixel(base, width, x, y)
            if min(a) >= 230 and sum(a) - sum(b) > 90:
                count += 1
    return count


def tinted(shot, width, x0, x1):
    """The pixels below the text of columns x0 ... x1 - 1 that show the darker (magenta) or the
    lighter (green) tint: neither leaves more than a quarter of the pixel under it."""
    height = len(shot) // (3 * width)
    count = 0
    for y in range(TEXT, height):
        for x in range(x0, x1):
            r, g, b = pixel(shot, width, x, y)
            if (r - g > 120 and b - g > 60) or (g - r > 100 and g - b > 70):
                count += 1
    return count


class Demo(DemoTestCase):
    def shot(self, demo, width=W, height=H):
        before = demo.files(r"screen\d\d\.raw")
        demo.hold("f")
        name = demo.wait_new_file(r"screen\d\d\.raw", before, width * height * 3)
        self.assertIsNotNone(name, "no screenshot was written: " + demo.stderr())
        return read_raw(os.path.join(demo.dir, name), width, height)

    def start(self, *args, env=None, init_txt=WINDOWED_800):
        demo = self.demo(init_txt=init_txt, args=list(args), env=env).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        return demo, wid

    def finish(self, demo):
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0, demo.stderr())


class SplitView(Demo):
    def test_the_split_shows_both_techniques_and_the_divider_moves(self):
        demo, _ = self.start()
        demo.hold("c")  # the spin stopped, so that every shot shows the casters alike
        textures = self.shot(demo)
        demo.hold("v")
        demo.hold("v")
        pcf = self.shot(demo)
        demo.hold("v")  # back on the room textures: the right half shows the cube maps PCF
        demo.hold("o")
        split = self.shot(demo)
        for _ in range(2):
            demo.hold("period")
        right = self.shot(demo)
        for _ in range(4):
            demo.hold("comma")
        left = self.shot(demo)
        demo.hold("o")
        off = self.shot(demo)
        self.finish(demo)

        self.assertGreater(differing(textures, pcf, W, 0, W), 2000, "the techniques look alike")
        for name, shot, column in (("middle", split, 400), ("12/20", right, 480),
                                   ("8/20", left, 320)):
            with self.subTest(name):
                self.assertEqual(differing(shot, textures, W, 0, column - 2), 0, "left half")
                self.assertEqual(differing(shot, pcf, W, column, W), 0, "right half")
                self.assertTrue(divider_at(shot, W, column), "no divider")
        # Each half named at its top beside the divider ("textures" ends a column before it,
        # "cube maps PCF" begins a column after), and the third row names both.
        self.assertGreater(text_pixels(split, textures, 0, 290, 385), 40, "no left label")
        self.assertGreater(text_pixels(split, textures, 0, 415, 560), 40, "no right label")
        self.assertGreater(text_pixels(split, textures, 2, 180, 500), 80, "row 3 names one")
        # At 8/20 the left label would reach into the object's name: both go to row 5.
        self.assertGreater(text_pixels(left, textures, 5, 200, 320), 40, "no label below")
        self.assertEqual(differing(off, textures, W, 0, W), 0, "O again left the split")

    def test_ctrl_l_a_resize_and_f1_keep_the_split(self):
        demo, wid = self.start()
        demo.hold("c")
        demo.hold("o")
        english = self.shot(demo)
        demo.hold("ctrl+l")
        slovak = self.shot(demo)
        self.assertTrue(divider_at(slovak, W, 400))
        # "textury" and "kubicke mapy PCF": the labels are the other language's.
        self.assertGreater(differing(slovak, english, W, 290, 560, 0, 16), 50)
        demo.hold("ctrl+l")

        demo.x("xdotool", "windowsize", str(wid), "1000", "700")
        self.assertTrue(harness.wait_until(lambda: demo.window_is(wid, 1000, 700)),
                        demo.geometry(wid))
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(5), demo.stderr())
        resized = self.shot(demo, 1000, 700)
        self.assertTrue(divider_at(resized, 1000, 500), "the divider left the middle")

        wid = demo.press_until_new_window(wid, "F1")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        _, _, width, height = demo.geometry(wid)
        full = self.shot(demo, width, height)
        self.assertTrue(divider_at(full, width, round(width / 2)), (width, height))
        self.finish(demo)

    def test_o_says_why_where_the_cube_maps_cannot_run(self):
        # Mesa told to offer GLSL 1.10: the cube maps' shaders cannot be made.
        env = {"MESA_GL_VERSION_OVERRIDE": "2.0", "MESA_GLSL_VERSION_OVERRIDE": "110"}
        demo, _ = self.start(env=env)
        demo.hold("c")
        before = self.shot(demo)
        demo.hold("o")
        self.assertTrue(demo.wait_stderr("cube maps PCF are not available: "), demo.stderr())
        after = self.shot(demo)
        self.finish(demo)
        # Below the statistics and the line under them (which says why, then "saved").
        self.assertEqual(differing(after, before, W, 0, W, 64), 0, "O changed the picture")
        lines = [l for l in demo.stderr().splitlines() if "are not available" in l]
        self.assertEqual(len(lines), 1, demo.stderr())


class ErrorMap(Demo):
    def map_of(self, *args, keys=()):
        """The screenshot of the map Z makes, and the figures the program wrote for it."""
        demo, _ = self.start(*args, env={"VARONEL_TRACE": "1"})
        for key in keys:
            demo.hold(key)
        picture = self.shot(demo)
        demo.hold("z")
        self.assertTrue(demo.wait_stderr("error map, ", timeout=300), demo.stderr())
        demo.wait_frames(3)
        shown = self.shot(demo)
        figures = [m.groups() for m in FIGURE_LINE.finditer(demo.stderr())]
        self.finish(demo)
        for figure in figures:
            print("error map:", figure)
        return picture, shown, figures

    def assert_matches(self, figure):
        technique, _, _, mismatched, compared = figure[:5]
        self.assertEqual(technique, "textures")
        self.assertGreater(int(compared), 20000)
        self.assertEqual(int(mismatched), 0, figure)

    def test_the_room_textures_match_at_the_default_scene_and_at_ten_lights_and_512(self):
        for args in ((), ("--lights", "10", "--size", "512")):
            with self.subTest(args=args):
                picture, shown, figures = self.map_of(*args)
                self.assertEqual(len(figures), 1, figures)
                self.assert_matches(figures[0])
                self.assertEqual(tinted(shown, W, 0, W), 0)
                # The picture as it was, in the neutral tint where nothing is compared; the
                # figure's row written.
                self.assertGreater(differing(shown, picture, W, 0, W), 1000)
                self.assertGreater(text_pixels(shown, picture, 3, 0, 55), 30, "no 'error'")

    def test_the_cube_maps_differ_at_ten_lights_and_128_each_half_its_own(self):
        _, shown, figures = self.map_of("--lights", "10", "--size", "128",
                                        "--technique", "cube-pcf")
        self.assertEqual(len(figures), 1, figures)
        technique, _, _, mismatched, compared = figures[0][:5]
        self.assertEqual(technique, "cube-pcf")
        self.assertGreater(int(mismatched), 0)
        self.assertGreater(int(compared), 20000)
        self.assertGreater(tinted(shown, W, 0, W), 500)

        # The split view: the textures' half matches, the cube maps' half beside it does not.
        _, shown, figures = self.map_of("--lights", "10", "--size", "128", keys=("o",))
        self.assertEqual(len(figures), 2, figures)
        self.assert_matches(figures[0])
        self.assertEqual(figures[0][1:3], ("0", "399"))
        self.assertEqual(figures[1][0], "cube-pcf")
        self.assertEqual(figures[1][1:3], ("400", "799"))
        self.assertGreater(int(figures[1][3]), 0)
        self.assertEqual(tinted(shown, W, 0, 398), 0)
        self.assertGreater(tinted(shown, W, 400, W), 500)

    def test_the_map_ends_when_the_view_moves(self):
        demo, _ = self.start(env={"VARONEL_TRACE": "1"})
        demo.hold("c")
        picture = self.shot(demo)
        demo.hold("z")
        self.assertTrue(demo.wait_stderr("error map, ", timeout=300), demo.stderr())
        demo.hold("Up", seconds=0.3)  # flying forward
        moved = self.shot(demo)
        self.finish(demo)
        self.assertEqual(tinted(moved, W, 0, W), 0)
        self.assertGreater(differing(moved, picture, W, 0, W), 10000, "the view did not move")


if __name__ == "__main__":
    harness.main()
