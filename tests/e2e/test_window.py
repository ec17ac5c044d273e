"""The start-up question, the window, Escape, the close button, resizing, fullscreen and F1, on
the real binary."""

import os
import subprocess
import unittest
from dataclasses import dataclass

import harness
from harness import DemoTestCase, WINDOWED_640

MODE_REFUSED = "Chyba pri inicializacii grafickeho rezimu: The graphics mode is not supported."
GO_ON_IN_WINDOW = "Chyba: Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?"
NO_BOXES = "Message boxes cannot be shown: "


class StartUp(DemoTestCase):
    def test_missing_settings_file_asks_about_fullscreen(self):
        demo = self.demo().start()
        self.assertTrue(demo.wait_stderr("Start FullScreen?: Would You Like To Run In Fullscreen Mode?"))
        self.assertIsNotNone(demo.find_window("Start FullScreen?"), "question box not shown")
        # No: a window of the default size.
        self.assertTrue(demo.answer_box("Start FullScreen?", key="Escape"))
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        self.assertTrue(demo.window_is(wid, 800, 600), demo.geometry(wid))
        demo.focus(wid)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_started_without_data_one_box_names_the_folder_and_the_program_ends(self):
        demo = self.demo(data=False).start()
        line = 'Varonel: The folder "data" is missing from '
        self.assertTrue(demo.wait_stderr(line), demo.stderr())
        self.assertTrue(demo.answer_box("Varonel"), demo.stderr())
        self.assertEqual(demo.wait_exit(), 1)
        lines = demo.stderr().splitlines()
        self.assertEqual(len(lines), 1, lines)  # no question, no box about a file
        # The folder as the platform names it: /tmp/varonel-e2e-... or Z:\tmp\varonel-e2e-...
        self.assertIn(os.path.basename(demo.dir), lines[0])
        self.assertTrue(lines[0].endswith(". Start Varonel in the folder that holds its data folder."),
                        lines[0])

    @unittest.skipIf(harness.under_wine(), "Windows draws its own boxes, Yes first")
    def test_the_question_shows_yes_left_of_no(self):
        # The box's two buttons share its lower part, Yes on the left as on Windows: a click on
        # the left one answers Yes (fullscreen, at the screen's own size, which is all Xvfb
        # has), a click on the right one No (the window of the default size).
        for side, across, size in (("left", 0.36, (1280, 1024)), ("right", 0.64, (800, 600))):
            with self.subTest(side=side):
                demo = self.demo().start()
                box = demo.find_window("Start FullScreen?")
                self.assertIsNotNone(box, demo.stderr())
                _, _, width, height = demo.geometry(box)
                demo.x("xdotool", "mousemove", "--window", str(box), str(int(width * across)),
                       str(int(height * 0.72)), "click", "1")
                wid = demo.find_window("Varonel")
                self.assertIsNotNone(wid, demo.stderr())
                self.assertTrue(harness.wait_until(lambda: demo.window_is(wid, *size)),
                                demo.geometry(wid))
                self.assertNotIn(MODE_REFUSED, demo.stderr())
                demo.kill()

    def test_slovak_question_when_the_file_asks_in_slovak(self):
        demo = self.demo(init_txt="fullscreen = M\nlanguage = 1\n").start()
        self.assertTrue(demo.wait_stderr("Nastavenie obrazovky (pocas behu pomocou F1): Cela obrazovka?"))
        demo.kill()

    def test_windowed_settings_open_the_window_without_a_question(self):
        demo = self.demo(init_txt=WINDOWED_640).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        self.assertTrue(demo.window_is(wid, 640, 480), demo.geometry(wid))
        self.assertNotIn("Start FullScreen?", demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(30), f"the demo stopped drawing frames: {demo.stderr()}")
        self.assertIsNone(demo.proc.poll(), "the demo ended by itself")
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)


@unittest.skipIf(harness.under_wine(), "a Windows program always has a display")
class NoDisplay(DemoTestCase):
    def test_without_a_display_the_program_says_so_and_ends(self):
        demo = self.demo()  # no settings file: the question is asked first
        env = {k: v for k, v in self.xvfb.env.items() if k != "DISPLAY"}
        env.pop("WAYLAND_DISPLAY", None)
        with open(demo.stderr_path, "w") as err:
            proc = subprocess.run([os.path.abspath(harness.ARGS.binary)], cwd=demo.dir, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=err, timeout=30)
        text = demo.stderr()
        self.assertIn("Start FullScreen?: Would You Like To Run In Fullscreen Mode?", text)
        self.assertIn("No display", text)
        self.assertIn("ERROR: No display can be opened: start Varonel on a desktop (or set "
                      "DISPLAY).", text)
        # Two boxes could not be shown; that is said once.
        self.assertEqual(sum(line.startswith(NO_BOXES) for line in text.splitlines()), 1, text)
        self.assertEqual(proc.returncode, 1)


@unittest.skipIf(harness.under_wine(), "Windows draws its message boxes itself")
class NoFonts(DemoTestCase):
    # An X server with only its built-in font, as on a machine without the X core fonts: SDL
    # cannot draw its message boxes there.
    XVFB_ARGS = ("-fp", "built-ins")

    def test_boxes_that_cannot_be_shown_are_reported_once(self):
        def remove_font_and_model(folder):
            for name in ("font.bmp", "6kriz.dxf"):
                os.remove(os.path.join(folder, "data", name))

        demo = self.demo(init_txt=WINDOWED_640, prepare=remove_font_and_model)
        demo.start()
        code = demo.wait_exit()
        lines = demo.stderr().splitlines()
        for box in ("Picture not loaded: data/font.bmp: ", "Model not loaded: data/6kriz.dxf: "):
            self.assertTrue(any(line.startswith(box) for line in lines), lines)
        notices = [line for line in lines if line.startswith(NO_BOXES)]
        self.assertEqual(len(notices), 1, lines)
        self.assertGreater(len(notices[0]), len(NO_BOXES), "SDL's reason is missing")
        self.assertEqual(code, 1)


class Ending(DemoTestCase):
    def test_close_button_ends_with_exit_code_zero(self):
        demo = self.demo(init_txt=WINDOWED_640).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        self.assertTrue(demo.wait_frames(1), demo.stderr())  # the main loop reads its messages
        demo.close_window(wid)
        self.assertEqual(demo.wait_exit(), 0)

    def test_alt_f4_ends_with_exit_code_zero(self):
        demo = self.demo(init_txt=WINDOWED_640).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        demo.hold("alt+F4")
        self.assertEqual(demo.wait_exit(), 0)


class Resizing(DemoTestCase):
    def test_the_window_can_be_resized_and_the_program_goes_on(self):
        demo = self.demo(init_txt=WINDOWED_640).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        # A fixed-size window tells the window manager so with equal minimum and maximum sizes;
        # this one's largest size is the drawable's bound, far beyond the window.
        hints = demo.x("xprop", "-id", str(wid), "WM_NORMAL_HINTS").stdout
        self.assertNotIn("minimum size", hints)
        if "maximum size" in hints:
            self.assertIn("maximum size: 8192 by 8192", hints)
        demo.x("xdotool", "windowsize", str(wid), "900", "700")
        self.assertTrue(harness.wait_until(lambda: demo.window_is(wid, 900, 700)),
                        demo.geometry(wid))
        demo.focus(wid)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def resize(self, demo, wid, width, height):
        demo.x("xdotool", "windowsize", str(wid), str(width), str(height))
        self.assertTrue(harness.wait_until(lambda: demo.window_is(wid, width, height)),
                        demo.geometry(wid))
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(3), demo.stderr())

    def shot(self, demo, width, height, *keys):
        """The screenshot F takes with the keys held too, as bytes."""
        before = demo.files(r"screen\d\d\.raw")
        demo.hold(*keys, "f")
        name = demo.wait_new_file(r"screen\d\d\.raw", before, width * height * 3)
        self.assertIsNotNone(name, demo.stderr())
        return harness.read_raw(os.path.join(demo.dir, name), width, height)

    def technique_shots(self, demo, width, height, help=True):
        """The shots of the textures, the cube maps and the PCF maps, the first two also under
        the help panel (H held) when asked; V goes round to the textures again."""
        shots = {"textures": self.shot(demo, width, height)}
        if help:
            shots["textures, help"] = self.shot(demo, width, height, "h")
        demo.hold("v")
        shots["cube maps"] = self.shot(demo, width, height)
        if help:
            shots["cube maps, help"] = self.shot(demo, width, height, "h")
        demo.hold("v")
        shots["cube maps PCF"] = self.shot(demo, width, height)
        demo.hold("v")
        return shots

    def assert_same_pictures(self, found, expected, width, height, what):
        """The rows from 80 down alike in every shot: above them the statistics and the line
        under them ("saved screen03.png") change; their four rows of 16 text units stand 75
        pixels high at a configured height of 700. Under the help panel within two levels,
        which the panel drawn in full and its kept picture may differ by (which of them a shot
        gets depends on the frame F lands in)."""
        top = 80 * width * 3
        for name, picture in expected.items():
            a, b = found[name][top:], picture[top:]
            if "help" in name:
                worse = sum(1 for p, q in zip(a, b) if abs(p - q) > 2)
                self.assertEqual(worse, 0, f"{what}: {name}: {worse} bytes differ")
            else:
                self.assertTrue(a == b, f"{what}: {name}: the pictures differ")

    def still_room_shots(self, init_txt, resize_to=None):
        """The room alone (every object hidden, the spin off) in a window of the settings'
        size, resized first when asked, as the screenshots F takes of it under each technique
        (technique_shots; the help panel is left out: it keeps the scale of the configured
        size): width, height and the shots."""
        demo = self.demo(init_txt=init_txt).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        if resize_to:
            self.resize(demo, wid, *resize_to)
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(3), demo.stderr())
        for key in ["c", "k"] + ["space", "k"] * 6:
            demo.hold(key)
        _, _, width, height = demo.geometry(wid)
        shots = self.technique_shots(demo, width, height, help=False)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)
        return width, height, shots

    def test_a_resized_window_shows_what_a_window_started_at_that_size_shows(self):
        # The picture fills the drawable at its aspect; only the text keeps the scale of the
        # configured size, so the rows below the statistics and the line under them are
        # compared. Resized on both sides, and in its height alone; under the textures and
        # the cube maps.
        for start, size in [(WINDOWED_640, (900, 700)),
                            ("width = 900\nheight = 700\nfullscreen = n\n", (900, 500))]:
            with self.subTest(size=size):
                resized = self.still_room_shots(start, resize_to=size)
                started = self.still_room_shots(
                    f"width = {size[0]}\nheight = {size[1]}\nfullscreen = n\n")
                self.assertEqual(resized[:2], size)
                self.assertEqual(started[:2], size)
                self.assert_same_pictures(resized[2], started[2], *size, "resized")
                # Not a black picture: the lit room, floor, walls and ceiling, spans it.
                width, height = size
                for x, y in ((width // 2, height - 10), (width // 2, 80), (width // 2, height // 2),
                             (width // 6, height // 2), (width * 5 // 6, height // 2)):
                    self.assertGreater(max(harness.pixel(resized[2]["textures"], width, x, y)),
                                       20, (x, y))

    def test_after_resizes_a_size_shows_with_its_shadows_what_it_showed_before(self):
        # The objects, their shadows, the help panel and the cube maps, the spin off: the
        # window at 900 x 700, then at 900 x 500 (the height alone changed), at 640 x 500 (the
        # width alone), at 900 x 500 and at 900 x 700 again. At 512 texels the shadow
        # textures' squares are 512 at a height of 700 and 256 at 500. Each size shows what
        # it showed the first time, whichever size came before.
        demo = self.demo(init_txt="width = 900\nheight = 700\nfullscreen = n\n").start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(3), demo.stderr())
        demo.hold("c")
        demo.hold("9")
        first = {}
        for size in [(900, 700), (900, 500), (640, 500), (900, 500), (900, 700)]:
            if first:
                self.resize(demo, wid, *size)
            shots = self.technique_shots(demo, *size)
            if size in first:
                self.assert_same_pictures(shots, first[size], *size, f"{size} again")
            else:
                first[size] = shots
        # The shots show shadows: against the room with every object hidden, many pixels are
        # darker (the objects', and their shadows').
        for key in ["k"] + ["space", "k"] * 6:
            demo.hold(key)
        empty = self.shot(demo, 900, 700)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)
        for name in ("textures", "cube maps"):
            shot = first[(900, 700)][name]
            darker = sum(1 for y in range(80, 700, 2) for x in range(0, 900, 2)
                         if sum(harness.pixel(shot, 900, x, y))
                         < 0.85 * sum(harness.pixel(empty, 900, x, y)))
            self.assertGreater(darker, 5000, f"no shadows under the {name}")

    @unittest.skipIf(harness.under_wine(), "Wine's window keeps its own frame and size rules")
    def test_a_window_resized_beyond_the_bound_is_taken_back_to_it(self):
        # Past the bound on both sides, then on one. (Far past it, at 32767 x 32767, the
        # renderer may fail inside a frame that begins before the program hears of the size:
        # another program's resize reaches the window, and so the renderer, at any moment.)
        demo = self.demo(init_txt=WINDOWED_640).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.x("xdotool", "windowsize", str(wid), "9000", "8500")
        self.assertTrue(harness.wait_until(lambda: demo.window_is(wid, 8192, 8192), timeout=20),
                        f"{demo.geometry(wid)}, exit {demo.proc.poll()}: {demo.stderr()}")
        self.assertTrue(demo.wait_frames(3, timeout=60), demo.stderr())
        demo.x("xdotool", "windowsize", str(wid), "700", "9000")
        self.assertTrue(harness.wait_until(lambda: demo.window_is(wid, 700, 8192), timeout=20),
                        demo.geometry(wid))
        self.assertTrue(demo.wait_frames(3, timeout=60), demo.stderr())
        demo.focus(wid)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(timeout=60), 0)

    def test_a_configured_size_beyond_the_bound_opens_the_largest_window(self):
        # Linux and Windows alike: the size becomes the bound, 8192, where the screen lets the
        # window be that large (X does), or the largest the screen allows (Windows keeps a
        # window within the screen).
        demo = self.demo(init_txt="width = 32767\nheight = 20000\nfullscreen = n\n").start()
        wid = demo.find_window("Varonel", timeout=60)
        self.assertIsNotNone(wid, demo.stderr())
        self.assertTrue(demo.wait_frames(3, timeout=60), demo.stderr())
        _, _, width, height = demo.geometry(wid)
        if harness.under_wine():
            # Wine keeps the window on the 1280 x 1024 screen, give or take its frame.
            self.assertTrue(1000 <= width <= 1400 and 800 <= height <= 1100, (width, height))
        else:
            self.assertEqual((width, height), (8192, 8192))
        demo.focus(wid)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(timeout=60), 0)


@dataclass
class FullscreenCase:
    name: str
    init_txt: str       # None: no settings file, and the question is answered Yes


class FullscreenStart(DemoTestCase):
    # A screen of exactly the default size, at a depth that lists no 16-bit mode.
    SCREEN = (800, 600, 24)

    CASES = [
        FullscreenCase("no settings file, Yes to the question", None),
        FullscreenCase("16 bits asked for on a 24-bit screen", "colorbit = 16\nfullscreen = y\n"),
        # The screen has no 640 x 480 mode: its own is taken, without a question.
        FullscreenCase("a size the screen lacks",
                       "width = 640\nheight = 480\ncolorbit = 16\nfullscreen = y\n"),
    ]

    def test_fullscreen_starts_at_the_screen_size_without_a_question(self):
        for case in self.CASES:
            with self.subTest(case.name):
                self.run_case(case)

    def run_case(self, case):
        demo = self.demo(init_txt=case.init_txt).start()
        try:
            if case.init_txt is None:
                self.assertTrue(demo.answer_box("Start FullScreen?", key="Return"))  # Yes
            wid = demo.find_window("Varonel")
            self.assertIsNotNone(wid, demo.stderr())
            self.assertEqual(demo.geometry(wid), (0, 0, 800, 600))  # no frame
            demo.focus(wid)
            self.assertTrue(demo.wait_frames(5), demo.stderr())
            self.assertNotIn(MODE_REFUSED, demo.stderr())
            self.assertNotIn(GO_ON_IN_WINDOW, demo.stderr())
            demo.hold("Escape")
            self.assertEqual(demo.wait_exit(), 0)
        finally:
            demo.kill()


class FullscreenAtTheScreensMode(DemoTestCase):
    # Xvfb offers only its own screen size, 1280 x 1024: fullscreen for 640 x 480 takes that.
    # The picture then fills the screen at its aspect, as in a window resized to it, and the
    # screenshots are of its size. Whether a display that refuses even its own mode asks the
    # question is the render window's GL test (the display here never does).
    def assert_fullscreen_at_the_screen_size(self, demo):
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        self.assertTrue(harness.wait_until(lambda: demo.geometry(wid) == (0, 0, 1280, 1024)),
                        demo.geometry(wid))
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), f"no frames in fullscreen: {demo.stderr()}")
        for line in (MODE_REFUSED, GO_ON_IN_WINDOW, "Program se uzavrie.", "The graphics mode",
                     "The program will close."):
            self.assertNotIn(line, demo.stderr())
        self.assertEqual([t for w, t in demo.top_windows() if t and demo.is_viewable(w)],
                         ["Varonel"], "a box is up")
        demo.hold("f")
        name = demo.wait_new_file(r"screen\d\d\.raw", [], 1280 * 1024 * 3)
        self.assertIsNotNone(name, demo.stderr())
        picture = harness.read_raw(os.path.join(demo.dir, name), 1280, 1024)
        # The lit room spans the screen: floor, ceiling, the walls left and right.
        for x, y in ((640, 1000), (640, 100), (100, 512), (1180, 512)):
            self.assertGreater(max(harness.pixel(picture, 1280, x, y)), 20, (x, y))
        return wid

    def test_f1_in_a_window_goes_fullscreen_at_the_screen_size_and_back(self):
        demo = self.demo(init_txt=WINDOWED_640).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(5), demo.stderr())
        self.assertIsNotNone(demo.press_until_new_window(wid, "F1"), demo.stderr())
        wid = self.assert_fullscreen_at_the_screen_size(demo)
        wid = demo.press_until_new_window(wid, "F1")
        self.assertIsNotNone(wid, demo.stderr())
        self.assertTrue(harness.wait_until(lambda: demo.window_is(wid, 640, 480)),
                        demo.geometry(wid))
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), f"no frames after the toggle: {demo.stderr()}")
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_a_fullscreen_start_takes_the_screen_size(self):
        demo = self.demo(init_txt="width = 800\nheight = 600\nfullscreen = y\nlanguage = 0\n")
        demo.start()
        self.assert_fullscreen_at_the_screen_size(demo)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
