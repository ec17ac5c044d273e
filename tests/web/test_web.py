"""The browser program in headless Chromium, as a person uses it: the page loads and draws the
room, keys reach the program, screenshots arrive as downloads, the shadow of one sphere from
one light lies where the desktop program draws it, and the console shows no error.

    python3 tests/web/test_web.py [--site build-web] [--reference-binary build/varonel]

--reference-binary names a native build; with it, the shadow textures of the same scene are
also compared with the ones that build draws. The page comes from --site, as
scripts/build-web.sh leaves it."""

import argparse
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import browser                                   # noqa: E402
import page_server                               # noqa: E402
import harness                                   # noqa: E402
from test_frame import (SHADOW_LEVEL, WHITE, assert_sphere_shadow,  # noqa: E402
                        bright_count, mean, region)

W, H = 800, 600
ARGS = None

# One light at the camera and only the sphere: both start lights removed, one added where the
# camera stands; the torus (selected at the start), the cross and the four polyhedra hidden.
ONE_SPHERE_ONE_LIGHT = (["KP_Subtract", "KP_Subtract", "KP_Add", "k", "space"] +
                        ["space", "k"] * 5 + ["t"])

# Every object hidden: the torus (selected at the start), then the six others in turn.
NO_OBJECTS = ["k"] + ["space", "k"] * 6

# The browser's room against the desktop program's, below the statistics rows: the emulation
# keeps vertex colours as bytes where Mesa keeps floats, and its texture filtering rounds
# otherwise, so a channel may differ by this much, and by this much on average.
ROOM_TOLERANCE = 3
ROOM_MEAN_TOLERANCE = 0.5
STATISTICS_ROWS = 48

# The preview's five squares of 150 pixels (x, y of the lower left corner, y from the bottom).
PREVIEW_SQUARES = [(200, 200), (50, 200), (350, 200), (200, 50), (200, 350)]

# The desktop and browser previews of the same scene may differ only where the sphere's ten
# sides stand at another angle (it spins with the clock): at most this share of each square's
# pixels may be shadowed in one and lit in the other.
SHADOW_OUTLINE_TOLERANCE = 0.01


def square_pixels(data, x, y):
    """The square's pixels, 3 pixels in from each edge (a clamped texture may blend with its
    border there)."""
    return region(data, x + 3, H - y - 147, x + 147, H - y - 3)


def shadowed(pixels):
    return [max(p) < (SHADOW_LEVEL + WHITE) // 2 for p in pixels]


class WebPage(unittest.TestCase):
    def setUp(self):
        self.server = page_server.PageServer(ARGS.site)
        self.browser = browser.Browser(1024, 800)
        self.page = self.browser.open_page()
        self.page.navigate(self.server.url())
        self.assertTrue(self.page.wait(lambda: self.page.frames() >= 10, timeout=120),
                        f"the page drew no frames; console: {self.page.console}")

    def tearDown(self):
        if harness.outcome_failed(self):
            # What the page and Chromium said, for a failure that CI alone sees.
            self.page.pump()
            sys.stderr.write("--- page console ---\n" +
                             "".join(f"{level}: {text}\n" for level, text in self.page.console))
            with open(self.browser.log_path, "rb") as log:
                lines = log.read().decode(errors="replace").splitlines()[-40:]
            sys.stderr.write("--- Chromium ---\n" + "\n".join(lines) + "\n")
        self.browser.close()
        self.server.close()

    def assertNoConsoleError(self):
        self.assertEqual(self.page.errors(), [], "the console shows errors")

    def test_the_room_its_statistics_and_a_screenshot_download(self):
        name, shot = self.page.screenshot()
        self.assertEqual(name, "screen00.raw")
        self.assertEqual(len(shot), W * H * 3)
        # The three statistics rows, white text in the top left corner.
        for row in range(3):
            self.assertGreater(bright_count(region(shot, 0, 16 * row, 120, 16 * row + 16)), 5,
                               f"no text on statistics row {row}")
        # The lit room: the ceiling, the floor and the walls beside the back wall.
        for name_, box in [("ceiling", (250, 20, 550, 90)), ("left wall", (45, 150, 120, 350)),
                           ("right wall", (680, 150, 740, 350)), ("floor", (250, 500, 550, 590))]:
            self.assertGreater(mean(region(shot, *box)), 25, f"the {name_} is dark")
        # Darkened room pixels: the objects' shadows on the back wall.
        back = region(shot, 215, 120, 570, 470)
        self.assertGreater(sum(1 for p in back if max(p) < 80) / len(back), 0.05,
                           "no shadows on the back wall")

        # The page shows the canvas at 800 x 600 and its line of help.
        width, height, shown = self.page.capture()
        self.assertGreaterEqual((width, height), (W, H))
        canvas = [shown[(y * width + x) * 3:(y * width + x) * 3 + 3]
                  for y in range(20, 90) for x in range(250, 550)]
        self.assertGreater(mean(canvas), 40, "the page does not show the program's picture")
        text = self.page.evaluate("document.body.innerText")
        self.assertIn("Wireframe (P) is not available in the browser", text)
        self.assertNoConsoleError()

    def test_keys_preview_lights_and_help(self):
        _, plain = self.page.screenshot()

        self.page.hold("t")
        _, preview = self.page.screenshot()
        for x, y in PREVIEW_SQUARES:
            square = square_pixels(preview, x, y)
            grey = sum(1 for p in square if max(p) - min(p) <= 3)
            self.assertGreater(grey / len(square), 0.9, f"square at {x}, {y} is not a shadow texture")
            self.assertGreater(mean(square), 100)
        self.page.hold("t")

        # Row 2 reads "128 2": the texture size and the light count. Its glyphs are the white
        # pixels there; the room behind them changes with the lights.
        def row2(shot):
            return [min(p) >= 250 for p in region(shot, 0, 32, 120, 48)]

        self.page.hold("KP_Add")
        _, three = self.page.screenshot()
        self.page.hold("KP_Subtract")
        _, two = self.page.screenshot()
        self.assertNotEqual(row2(three), row2(plain), "+ left row 2 as it was")
        self.assertEqual(row2(two), row2(plain), "- did not undo +")

        # H shows the panel while it is held: the picture's right edge darkened to 40 percent
        # and "Program: Varonel" on row 3.
        self.page.key("h", True)
        self.page.wait_frames(3)
        _, helped = self.page.screenshot()
        self.page.key("h", False)
        self.assertLess(mean(region(helped, 770, 60, 800, 480)),
                        0.6 * mean(region(plain, 770, 60, 800, 480)) + 2)
        self.assertGreater(bright_count(region(helped, 165, 48, 345, 64)), 20)
        self.assertNoConsoleError()

    def test_v_says_on_the_console_that_the_cube_maps_are_not_available(self):
        # The browser build has no cube maps: V writes one line, as on an OpenGL 1.1 desktop,
        # and the shadows stay the textures' (row 2 names no technique).
        def row2(shot):
            return [min(p) >= 250 for p in region(shot, 0, 32, 220, 48)]

        _, plain = self.page.screenshot()
        self.page.hold("v")

        def refusals():
            return [text for _, text in self.page.errors()
                    if text.startswith("cube maps are not available: ")]
        self.assertTrue(self.page.wait(lambda: refusals(), timeout=20),
                        f"V wrote nothing; console: {self.page.console}")
        _, after = self.page.screenshot()
        self.assertEqual(len(refusals()), 1, refusals())
        self.assertEqual(len(self.page.errors()), 1, self.page.errors())
        self.assertEqual(row2(after), row2(plain), "row 2 changed")

    def test_the_shadow_of_one_sphere_from_one_light(self):
        for key in ONE_SPHERE_ONE_LIGHT:
            self.page.hold(key)
        _, preview = self.page.screenshot()
        # The same check as the desktop program's end-to-end test.
        assert_sphere_shadow(self, preview)
        self.assertNoConsoleError()

        if not ARGS.reference_binary:
            return
        desktop = desktop_screenshot(ARGS.reference_binary, ARGS.data, ONE_SPHERE_ONE_LIGHT)
        for x, y in PREVIEW_SQUARES:
            ours, theirs = square_pixels(preview, x, y), square_pixels(desktop, x, y)
            differing = sum(a != b for a, b in zip(shadowed(ours), shadowed(theirs)))
            self.assertLessEqual(differing / len(ours), SHADOW_OUTLINE_TOLERANCE,
                                 f"square at {x}, {y}: {differing} pixels shadowed in one "
                                 "program and lit in the other")
            both = [(a, b) for a, b, s, t in zip(ours, theirs, shadowed(ours), shadowed(theirs))
                    if s and t]
            if both:
                self.assertAlmostEqual(mean([a for a, _ in both]), mean([b for _, b in both]),
                                       delta=3, msg=f"square at {x}, {y}: shadow levels differ")

    def test_the_lit_room_matches_the_desktop_programs(self):
        if not ARGS.reference_binary:
            self.skipTest("no --reference-binary to compare with")
        # The objects spin with the clock, so two programs never show them at one angle; the
        # room, its lighting and the light markers are the same in every frame.
        for key in NO_OBJECTS:
            self.page.hold(key)
        _, ours = self.page.screenshot()
        theirs = desktop_screenshot(ARGS.reference_binary, ARGS.data, NO_OBJECTS)
        start = STATISTICS_ROWS * W * 3
        differences = [abs(a - b) for a, b in zip(ours[start:], theirs[start:])]
        worst = max(differences)
        where = differences.index(worst) // 3
        self.assertLessEqual(worst, ROOM_TOLERANCE,
                             f"at x {where % W}, y {STATISTICS_ROWS + where // W}")
        self.assertLessEqual(sum(differences) / len(differences), ROOM_MEAN_TOLERANCE)
        self.assertNoConsoleError()


def desktop_screenshot(binary, data, keys):
    """The screenshot the native program takes after the same keys, on an X server of its own."""
    xvfb = harness.Xvfb(1280, 1024, 24)
    demo = None
    try:
        demo = harness.Demo(xvfb, init_txt=harness.WINDOWED_800, count_frames=True,
                            binary=binary, data_dir=data, launcher=[]).start()
        wid = demo.find_window("Varonel")
        assert wid is not None, demo.stderr()
        demo.focus(wid)
        assert demo.wait_frames(10), demo.stderr()
        for key in keys:
            demo.hold(key)
        before = demo.files(r"screen\d\d\.raw")
        demo.hold("f")
        name = demo.wait_new_file(r"screen\d\d\.raw", before, W * H * 3)
        assert name is not None, "the desktop program wrote no screenshot"
        shot = harness.read_raw(os.path.join(demo.dir, name), W, H)
        demo.hold("Escape")
        demo.wait_exit()
        return shot
    finally:
        if demo:
            demo.cleanup()
        xvfb.close()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=browser.SITE)
    parser.add_argument("--reference-binary", default="")
    parser.add_argument("--data", default=os.path.join(browser.ROOT, "data"))
    ARGS, rest = parser.parse_known_args()
    if not browser.chromium_binary():
        sys.exit("no Chromium found (scripts/build-web.sh installs it)")
    if not os.path.exists(os.path.join(ARGS.site, "index.html")):
        sys.exit(f"no page in {ARGS.site} (scripts/build-web.sh makes it)")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
