"""Key V in the running program: the shadows turn from the room textures to cube maps, to cube
maps with PCF and back; the statistics row names the technique while it is not the default;
the shadows stay where the textures put them; and nothing is written to standard error (on
Linux; under Wine, whose own lines go there too, no refusal is)."""

import os
import unittest

import harness
from harness import DemoTestCase, WINDOWED_800, pixel, read_raw

W, H = 800, 600
TOP = 64  # the statistics rows and the line under them (a shot says "saved ...")


def darker(shot, empty, x, y, share=0.85):
    """Whether the pixel is clearly darker than in the empty room."""
    a, b = pixel(shot, W, x, y), pixel(empty, W, x, y)
    return sum(a) < share * sum(b)


def shaded(shot, empty):
    """The pixels below the statistics rows that are clearly darker than the empty room's: the
    shadows, and the casters where they are darker than the room behind them."""
    return {(x, y) for y in range(TOP, H, 2) for x in range(0, W, 2) if darker(shot, empty, x, y)}


def added_text(shot, base, row, x0, x1):
    """The pixels of statistics row `row` between columns x0 and x1 that are white text in the shot
    and were clearly darker in base (the same view without that text)."""
    count = 0
    for y in range(16 * row, 16 * row + 16):
        for x in range(x0, x1):
            a, b = pixel(shot, W, x, y), pixel(base, W, x, y)
            if min(a) >= 230 and sum(a) - sum(b) > 90:
                count += 1
    return count


def row_pixels(shot, row, x0, x1):
    return [pixel(shot, W, x, y) for y in range(16 * row, 16 * row + 16) for x in range(x0, x1)]


class ShadowTechnique(DemoTestCase):
    def shot(self, demo):
        before = demo.files(r"screen\d\d\.raw")
        demo.hold("f")
        name = demo.wait_new_file(r"screen\d\d\.raw", before, W * H * 3)
        self.assertIsNotNone(name, "no screenshot was written")
        return read_raw(os.path.join(demo.dir, name), W, H)

    def test_v_turns_the_technique_and_the_shadows_stay(self):
        demo = self.demo(init_txt=WINDOWED_800).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        demo.hold("c")  # the spin stopped, so that every shot shows the casters alike

        textures = self.shot(demo)
        demo.hold("v")
        cube = self.shot(demo)
        demo.hold("v")
        pcf = self.shot(demo)
        demo.hold("v")
        again = self.shot(demo)
        # The empty room: every object hidden (K hides the current one, space goes to the next).
        for _ in range(7):
            demo.hold("k")
            demo.hold("space")
        empty = self.shot(demo)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0, demo.stderr())

        # Row 3 reads "128 2" (5 glyphs of 11 pixels), then " textures", " cube maps" or
        # " cube maps PCF"; under the textures again the row is as it was.
        self.assertEqual(row_pixels(textures, 2, 0, 220), row_pixels(again, 2, 0, 220))
        self.assertGreater(added_text(cube, textures, 2, 66, 165), 20, "cube maps unnamed")
        self.assertEqual(added_text(cube, textures, 2, 0, 55), 0, "size and lights changed")
        self.assertEqual(added_text(cube, textures, 2, 176, 220), 0, "PCF named for hard maps")
        self.assertGreater(added_text(pcf, textures, 2, 66, 165), 20, "cube maps PCF unnamed")
        self.assertGreater(added_text(pcf, cube, 2, 176, 210), 5, "PCF not named")

        # The room under the textures and back under them is the same picture.
        below = slice(TOP * W * 3, H * W * 3)
        self.assertEqual(textures[below], again[below], "the textures' picture changed after V")

        # The shadows fall where the textures put them, edges aside.
        reference = shaded(textures, empty)
        self.assertGreater(len(reference), 2000, "no shadows in the textures' picture")
        for name, shot in [("cube maps", cube), ("cube maps PCF", pcf)]:
            found = shaded(shot, empty)
            common = len(found & reference)
            print(f"{name}: {len(found)} shaded, {len(reference)} under the textures, "
                  f"{common} in common")
            self.assertGreater(common, 0.9 * len(reference), f"shadows missing ({name})")
            self.assertLess(len(found - reference), 0.2 * len(reference), f"shadows added ({name})")
        self.assertNotEqual(textures[below], cube[below], "the cube maps drew the textures")

        err = demo.stderr()
        self.assertNotIn("cube maps", err)
        if not harness.under_wine():
            self.assertEqual(err, "")

    def test_the_option_starts_the_technique_it_names(self):
        # --technique cube-pcf: the first frames are the PCF maps' picture, the one V reaches
        # after the textures and the hard maps, and the row names them.
        demo = self.demo(init_txt=WINDOWED_800, args=["--technique", "cube-pcf"]).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        demo.hold("c")
        started = self.shot(demo)
        demo.hold("v")
        textures = self.shot(demo)
        demo.hold("v")
        hard = self.shot(demo)
        demo.hold("v")
        pcf = self.shot(demo)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0, demo.stderr())

        below = slice(TOP * W * 3, H * W * 3)
        self.assertTrue(started[below] == pcf[below], "not the picture of the PCF maps")
        self.assertTrue(started[below] != hard[below], "the hard maps' picture")
        self.assertTrue(started[below] != textures[below], "the textures' picture")
        self.assertGreater(added_text(started, textures, 2, 66, 165), 20, "cube maps unnamed")
        self.assertGreater(added_text(started, hard, 2, 176, 210), 5, "PCF not named")
        self.assertEqual(row_pixels(started, 2, 0, 220), row_pixels(pcf, 2, 0, 220))
        self.assertNotIn("cube maps", demo.stderr())

    def test_the_option_on_a_context_without_shaders_falls_back_to_the_textures(self):
        # Mesa told to offer OpenGL 2.0 with GLSL 1.10: the cube maps cannot be made. The first
        # frame says so once and the program goes on with the shadow textures, as V finds it.
        demo = self.demo(init_txt=WINDOWED_800, args=["--technique", "cube"],
                         env={"MESA_GL_VERSION_OVERRIDE": "2.0",
                              "MESA_GLSL_VERSION_OVERRIDE": "110"}).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        said = [line for line in demo.stderr().splitlines() if line.startswith("cube maps: ")]
        self.assertEqual(len(said), 1, demo.stderr())
        self.assertTrue(said[0].endswith("; back to the shadow textures"), said[0])
        demo.hold("c")
        textures = self.shot(demo)
        # V then turns to the cube maps, which are refused, and the picture stays.
        demo.hold("v")
        self.assertTrue(demo.wait_stderr("cube maps are not available: "), demo.stderr())
        again = self.shot(demo)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0, demo.stderr())
        below = slice(TOP * W * 3, H * W * 3)
        self.assertTrue(textures[below] == again[below], "the picture changed")
        self.assertEqual(sum(line.startswith("cube maps: ")
                             for line in demo.stderr().splitlines()), 1, demo.stderr())


if __name__ == "__main__":
    harness.main()
