"""The browser program in headless Chromium, as a person uses it: the page loads and draws the
room, keys reach the program, screenshots arrive as PNG downloads numbered on across reloads,
the shadow of one sphere from one light lies where the desktop program draws it, wireframe
outlines the shadows, and the console shows no error. The page around the program: the
browser's own keys left to it, a click that gives the canvas the keys and locks the pointer,
the mouse steering only while locked or dragged, touch steering and flying and the buttons for
the keys, the key list as the program reads the keys, the end and the failures shown in words,
the loading's progress, a canvas that fits the viewport (the keys below it when it is narrow)
with a drawing buffer at the device pixel ratio, fullscreen at the screen's aspect, the tab's
title and the program's in the heading, the settings of the address, the benchmark's table and
its renderer, compression.

    python3 tests/web/test_web.py [--site build-web] [--reference-binary build/varonel]

--reference-binary names a native build; with it, the shadow textures of the same scene are
also compared with the ones that build draws. The page comes from --site, as
scripts/build-web.sh leaves it."""

import argparse
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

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
STATISTICS_ROWS = 64  # the statistics and the line under them ("saved ...", the pointer)

# The preview's five squares of 150 pixels (x, y of the lower left corner, y from the bottom).
PREVIEW_SQUARES = [(200, 200), (50, 200), (350, 200), (200, 50), (200, 350)]

# The desktop and browser previews of the same scene may differ only where the sphere's ten
# sides stand at another angle (it spins with the clock): at most this share of each square's
# pixels may be shadowed in one and lit in the other.
SHADOW_OUTLINE_TOLERANCE = 0.01

# The tab's title, which the program's window title does not replace.
PAGE_TITLE = "Varonel \u2014 soft shadows from many lights"

# Every key of the README's Controls table as the page lists it: the README's cell, the page's
# key, and words its description has (in the order given, the directions as the program has
# them: camera/Camera.cpp turns the view up on Page Down).
KEY_LIST = [
    ("mouse", "mouse", ["turn the view", "click", "drag"]),
    ("left / right mouse button, Up / Down arrow", "mouse buttons, \u2191 \u2193",
     ["forward / back", "left / right button"]),
    ("Right / Left arrow", "\u2190 \u2192", ["turn left / right"]),
    ("Page Down / Page Up", "PgDn PgUp", ["look up / down"]),
    ("Home / End", "Home End", ["move up / down"]),
    ("Insert / Delete", "Ins Del", ["move right / left"]),
    ("Shift", "Shift", ["slower"]),
    ("R", "R", ["start"]),
    ("Space", "Space", ["next object"]),
    ("A / D, S / W, E / X", "A D S W E X", ["\u2212x +x, \u2212y +y, \u2212z +z"]),
    ("K", "K", ["hide / show"]),
    ("C", "C", ["spinning on / off"]),
    ("Y / B", "Y B", ["about x", "slower / faster"]),
    ("G / J", "G J", ["about y", "slower / faster"]),
    ("1 ... 9, 0", "1 \u2026 9, 0", ["shadow texture size"]),
    ("+ / - on the numeric keypad", "keypad + \u2212", ["add / remove a light"]),
    ("L", "L", ["lighting on / off"]),
    ("Ctrl + L", "Ctrl+L", ["English / Slovak"]),
    ("P", "P", ["wireframe"]),
    ("T", "T", ["shadow textures"]),
    ("V", "V", ["shadow technique"]),
    ("O", "O", ["split view", "another technique"]),
    (", / .", ", .", ["divider", "left / right"]),
    ("Z", "Z", ["error map", "ray cast"]),
    ("H (hold)", "H (hold)", ["help panel"]),
    ("F", "F", ["screenshot (a PNG download)"]),
    ("F1", "F1", ["fullscreen on / off"]),
    ("M", "M", ["take or release the pointer"]),
    ("Escape", "Escape", ["end the program"]),
]

# The arrows and Page Up / Down against the way the picture moves: (key, axis, direction of the
# room's move in the picture). Turning right moves the room to the left; looking up moves it down.
TURN_KEYS = [("Right", "x", -1), ("Left", "x", +1), ("Page_Down", "y", +1), ("Page_Up", "y", -1)]


def readme_controls():
    """The first cells of the README's Controls table."""
    with open(os.path.join(browser.ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    table = text.split("## Controls", 1)[1].split("\n## ", 1)[0]
    return [row.split("|")[1].strip() for row in table.splitlines()
            if row.startswith("| ") and not row.startswith("| key") and "---" not in row]


def profile(data, width, height, axis):
    """The mean brightness of each column (axis "x") or row ("y") below the statistics rows."""
    rows = range(STATISTICS_ROWS, height)
    if axis == "x":
        return [sum(sum(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for y in rows[::2]) /
                len(rows[::2]) for x in range(width)]
    return [sum(sum(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(0, width, 2))
            / (width // 2) for y in rows]


def picture_move(before, after, axis, width=W, height=H, reach=200):
    """How far the room moved in the picture from one shot to the other along the axis, in
    pixels (right or down positive): the shift that lays the one's brightness profile best on
    the other's."""
    a, b = profile(before, width, height, axis), profile(after, width, height, axis)

    def misfit(shift):
        pairs = [(a[i - shift], b[i]) for i in range(max(0, shift), min(len(b), len(a) + shift))]
        return sum(abs(p - q) for p, q in pairs) / len(pairs)

    return min(range(-reach, reach + 1), key=misfit)


def black_share(data):
    """The share of the picture below the statistics rows that is black: outside the room,
    beside its open front, which the camera leaves as it flies in."""
    pixels = [data[i:i + 3] for i in range(STATISTICS_ROWS * W * 3, len(data), 3 * 7)]
    return sum(1 for p in pixels if max(p) < 8) / len(pixels)


def square_pixels(data, x, y):
    """The square's pixels, 3 pixels in from each edge (a clamped texture may blend with its
    border there)."""
    return region(data, x + 3, H - y - 147, x + 147, H - y - 3)


def shadowed(pixels):
    return [max(p) < (SHADOW_LEVEL + WHITE) // 2 for p in pixels]


class PageTest(unittest.TestCase):
    """A server and a browser; the page is opened by the test (open)."""
    browser_args = ()

    def setUp(self):
        self.server = page_server.PageServer(ARGS.site)
        self.browser = browser.Browser(1024, 800, self.browser_args)
        self.page = self.browser.open_page()

    def open(self, query="", frames=10):
        # The page before, if any, is marked, so that its frames are not taken for the new one's.
        self.page.evaluate("window.leftBehind = true")
        self.page.navigate(self.server.url(query))
        self.assertTrue(self.page.wait(lambda: self.page.evaluate("!window.leftBehind") and
                                       self.page.frames() >= frames, timeout=120),
                        f"the page drew no frames; console: {self.page.console}")
        first = self.page.evaluate("Module.firstFrameMs")
        sys.stderr.write(f"[first frame after {first} ms] ")

    def text(self):
        # Empty while the document has no body yet (a page still loading).
        return self.page.evaluate("document.body ? document.body.innerText : ''")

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


class WebPage(PageTest):
    """The page at a drawing buffer of 800 x 600, the size of the desktop's window."""

    def setUp(self):
        super().setUp()
        self.open()
        self.page.fit_canvas(W, H)

    def test_the_room_its_statistics_and_a_screenshot_download(self):
        name, shot = self.page.screenshot()
        self.assertEqual(name, "screen00.png")
        self.assertEqual(self.page.shot_size, (W, H))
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

        # The page shows the program's picture where the canvas is, and the keys beside it.
        width, height, shown = self.page.capture()
        left, top = self.page.evaluate("[Module.canvas.getBoundingClientRect().left + 1,"
                                       " Module.canvas.getBoundingClientRect().top + 1]")
        canvas = [shown[(y * width + x) * 3:(y * width + x) * 3 + 3]
                  for y in range(int(top) + 20, int(top) + 90)
                  for x in range(int(left) + 250, int(left) + 550)]
        self.assertGreater(mean(canvas), 40, "the page does not show the program's picture")
        text = self.text()
        self.assertEqual(self.page.evaluate("document.title"), PAGE_TITLE)
        for words in ("F1", "fullscreen", "wireframe", "screenshot (a PNG download)", "Escape"):
            self.assertIn(words, text)
        self.assertTrue(self.page.evaluate(
            "!!document.querySelector('meta[name=viewport]') &&"
            " !!Module.canvas.getAttribute('aria-label')"))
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

    def test_o_splits_the_view_and_z_shows_the_error_map(self):
        # O: the room's textures left of the divider, the cube maps with PCF right of it, over
        # one picture: the left half stays the picture it was, the right one changes where
        # the cube maps' penumbrae differ. The spin is stopped, so that every shot shows the
        # casters alike.
        self.page.hold("c")
        _, plain = self.page.screenshot()

        def differing(shot, x0, x1):
            return sum(shot[3 * (y * W + x):3 * (y * W + x) + 3] !=
                       plain[3 * (y * W + x):3 * (y * W + x) + 3]
                       for y in range(STATISTICS_ROWS, H, 2) for x in range(x0, x1, 2))

        self.page.hold("o")
        split = None
        for _ in range(20):
            _, shot = self.page.screenshot()
            if differing(shot, 420, W) > 200:
                split = shot
                break
        self.assertIsNotNone(split, "O showed no second technique right of the divider")
        self.assertEqual(differing(split, 0, 380), 0, "O changed the left half")
        self.assertEqual(self.page.errors(), [], "the console shows errors")
        self.page.hold("o")
        for _ in range(20):
            _, shot = self.page.screenshot()
            if differing(shot, 0, W) == 0:
                break
        self.assertEqual(differing(shot, 0, W), 0, "O again left the split")

        # Z: the map of the room's textures, cast on the page's thread. Every pixel is the
        # picture's, or its neutral tint where nothing is compared; nothing magenta or green.
        def neutral(p):  # ErrorMap.h: NeutralTint keeps 140 of 256 of the pixel
            return bytes((p[c] * 140 + (60, 80, 150)[c] * 116 + 128) >> 8 for c in range(3))

        def compared(shot):
            kept = tinted = other = 0
            for i in range(W * (STATISTICS_ROWS + 16), W * H):  # below the figure and the line
                was, now = plain[3 * i:3 * i + 3], shot[3 * i:3 * i + 3]
                if now == was:
                    kept += 1
                elif now == neutral(was):
                    tinted += 1
                else:
                    other += 1
            return kept, tinted, other

        self.page.hold("z")
        for _ in range(20):
            _, shown = self.page.screenshot(timeout=120)
            kept, tinted, other = compared(shown)
            if tinted > 1000:
                break
        print(f"error map in the page: {kept} pixels kept, {tinted} not compared, {other} other")
        self.assertGreater(tinted, 1000, "no map")
        self.assertEqual(other, 0, "pixels neither the picture's nor the neutral tint's")
        self.assertEqual(self.page.errors(), [], "the console shows errors")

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


    def test_wireframe_outlines_the_shadows(self):
        for key in ONE_SPHERE_ONE_LIGHT:
            self.page.hold(key)
        _, filled = self.page.screenshot()
        self.page.hold("p")
        _, outlined = self.page.screenshot()
        self.page.hold("p")
        # The sphere's shadow in each square: filled, a disc; outlined, the edges of its
        # faces, with lit pixels inside the disc between them, and all of them near the disc
        # (the sphere spins between the shots).
        side = 144
        checked = 0
        for x, y in PREVIEW_SQUARES:
            disc = shadowed(square_pixels(filled, x, y))
            lines = shadowed(square_pixels(outlined, x, y))
            if sum(disc) < 200:
                continue  # the sphere casts little or nothing on this surface
            checked += 1

            def around(i, reach):
                row, col = divmod(i, side)
                return [r * side + c for r in range(max(0, row - reach), min(side, row + reach + 1))
                        for c in range(max(0, col - reach), min(side, col + reach + 1))]

            inside = [i for i, d in enumerate(disc) if d and all(disc[j] for j in around(i, 3))]
            near = {j for i, d in enumerate(disc) if d for j in around(i, 3)}
            self.assertGreater(sum(lines), 0.05 * sum(disc), f"square at {x}, {y}: no outlines")
            holes = sum(1 for i in inside if not lines[i])
            self.assertGreater(holes, 0.05 * len(inside), f"square at {x}, {y}: still filled")
            far = sum(1 for i, l in enumerate(lines) if l and i not in near)
            self.assertLess(far, 0.02 * sum(lines), f"square at {x}, {y}: lines off the disc")
        self.assertGreater(checked, 0, "no square with the sphere's shadow")

        if ARGS.reference_binary:
            # Mesa's own polygon mode outlines as many pixels, give or take the sphere's angle.
            desktop = desktop_screenshot(ARGS.reference_binary, ARGS.data,
                                         ONE_SPHERE_ONE_LIGHT + ["p"])
            for x, y in PREVIEW_SQUARES:
                ours = sum(shadowed(square_pixels(outlined, x, y)))
                theirs = sum(shadowed(square_pixels(desktop, x, y)))
                self.assertLessEqual(abs(ours - theirs), 0.2 * max(theirs, 100),
                                     f"square at {x}, {y}: {ours} outline pixels here, "
                                     f"{theirs} on the desktop")
        self.assertNoConsoleError()

    def test_screenshot_numbers_go_on_after_a_reload(self):
        name, _ = self.page.screenshot()
        self.assertEqual(name, "screen00.png")
        self.open()
        name, _ = self.page.screenshot()
        self.assertEqual(name, "screen01.png")
        self.assertNoConsoleError()

    def test_the_mouse_steers_only_while_locked_or_dragged(self):
        for key in NO_OBJECTS:
            self.page.hold(key)
        left, top, _, _ = self.page.box("#canvas")
        start = STATISTICS_ROWS * W * 3

        def shot():
            self.page.wait_frames(3)
            return self.page.screenshot()[1]

        # Passing over the picture, in from outside, across it and out again: the view stays.
        before = shot()
        for x, y in [(left - 20, top + 300), (left + 300, top + 300), (left + 450, top + 200),
                     (left + 700, top + 100), (left + 820, top + 100), (left + 100, top + 500)]:
            self.page.mouse("mouseMoved", x, y)
            self.page.wait_frames(1)
        passed = shot()
        self.assertTrue(passed[start:] == before[start:], "the view turned as the pointer passed")

        # A drag with the middle button (the left and right ones fly) turns the view: to the
        # right as the pointer goes right, the room moving left in the picture. It does not lock
        # the pointer, and once the button is let go the pointer passes by again.
        self.page.mouse("mousePressed", left + 100, top + 500, "middle", ("middle",))
        for step in range(1, 5):
            self.page.mouse("mouseMoved", left + 100 + 10 * step, top + 500, held=("middle",))
            self.page.wait_frames(1)
        self.page.mouse("mouseReleased", left + 140, top + 500, "middle")
        dragged = shot()
        self.assertLess(picture_move(passed, dragged, "x"), -20, "the drag did not turn right")
        self.assertFalse(self.page.evaluate("!!document.pointerLockElement"), "a drag locked")
        self.page.mouse("mouseMoved", left + 500, top + 300)
        self.assertTrue(shot()[start:] == dragged[start:], "the view turned after the drag")

        # A click locks the pointer; then the motion turns the view (down and to the left here).
        self.page.click(left + 500, top + 300)
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.pointerLockElement === Module.canvas"), 10),
            "the click did not lock the pointer")
        clicked = shot()
        for step in range(1, 5):
            self.page.mouse("mouseMoved", left + 500 - 8 * step, top + 300 + 8 * step)
            self.page.wait_frames(1)
        locked = shot()
        self.assertGreater(picture_move(clicked, locked, "x"), 10, "the view did not turn left")
        self.assertLess(picture_move(clicked, locked, "y"), -10, "the view did not turn down")
        # M gives the pointer back, and the motion passes by again; M takes it once more.
        self.page.hold("m")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.pointerLockElement === null"), 10))
        released = shot()
        self.page.mouse("mouseMoved", left + 200, top + 200)
        self.assertTrue(shot()[start:] == released[start:], "the view turned after M")
        self.page.hold("m")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.pointerLockElement === Module.canvas"), 10),
            "M did not take the pointer")
        self.assertNoConsoleError()

    def test_the_key_list_is_the_programs(self):
        listed = self.page.evaluate(
            "Array.from(document.querySelectorAll('#keys dt')).map(function (dt) {"
            " return [dt.textContent, dt.nextElementSibling.textContent]; })")
        listed = {key: words for key, words in listed}
        self.assertEqual(set(readme_controls()) - {row for row, _, _ in KEY_LIST}, set(),
                         "keys of the README's Controls that this table does not know")
        for row, key, words in KEY_LIST:
            self.assertIn(key, listed, f"{row} is not listed")
            found = 0
            for word in words:
                found = listed[key].find(word, found)
                self.assertGreaterEqual(found, 0, f"{key}: {listed[key]!r} lacks {word!r}")
        self.assertEqual(len(listed), len(KEY_LIST), listed)

        # The directions are the program's.
        for key in NO_OBJECTS:
            self.page.hold(key)
        for key, axis, direction in TURN_KEYS:
            _, before = self.page.screenshot()
            self.page.hold(key, frames=6)
            _, after = self.page.screenshot()
            moved = picture_move(before, after, axis)
            self.assertGreater(moved * direction, 5, f"{key}: the room moved {moved} along {axis}")
        self.assertNoConsoleError()


def recorded_keys(page):
    """A listener that keeps every key event the page sees, to read its defaultPrevented once
    the page has handled it."""
    page.evaluate("window.keysSeen = []; ['keydown', 'keypress'].forEach(function (t) {"
                  " window.addEventListener(t, function (e) { keysSeen.push(e); }, true); })")


def prevented(page):
    """(key, ctrl, cancelled) of the key downs since the last call."""
    seen = page.evaluate("keysSeen.filter(function (e) { return e.type === 'keydown'; })"
                         ".map(function (e) { return [e.key, e.ctrlKey, e.defaultPrevented]; })")
    page.evaluate("keysSeen = []")
    return [tuple(k) for k in seen]


# The browser's keys, which the page never cancels: (key, modifiers).
BROWSER_KEYS = [("F5", 0), ("r", browser.CTRL), ("plus", browser.CTRL), ("minus", browser.CTRL),
                ("0", browser.CTRL), ("F11", 0), ("F12", 0), ("Tab", 0)]
# Keys of the program, which it cancels while it takes keys.
PROGRAM_KEYS = [("space", 0), ("l", 0), ("F1", 0)]


class PageAroundTheProgram(PageTest):
    def press(self, name, modifiers=0):
        self.page.key(name, True, modifiers)
        self.page.key(name, False, modifiers)

    def test_the_browser_keeps_its_keys(self):
        self.open()
        recorded_keys(self.page)
        for name, modifiers in BROWSER_KEYS + PROGRAM_KEYS:
            self.page.click_on("#canvas")  # (Tab takes the focus away)
            self.press(name, modifiers)
        seen = prevented(self.page)
        self.assertEqual(len(seen), len(BROWSER_KEYS) + len(PROGRAM_KEYS), seen)
        for (name, _), (key, _, cancelled) in zip(BROWSER_KEYS, seen):
            self.assertFalse(cancelled, f"{name} cancelled while the canvas has the focus")
        for (name, _), (key, _, cancelled) in zip(PROGRAM_KEYS, seen[len(BROWSER_KEYS):]):
            self.assertTrue(cancelled, f"{name} not taken by the program")
        # (F1 went fullscreen; back to the page, which gives the canvas the focus again.)
        self.page.evaluate("document.fullscreenElement && document.exitFullscreen()")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.fullscreenElement === null"), timeout=10))
        self.page.wait_frames(3)

        # Without the focus (a click on the key list took it), nothing is cancelled, and the
        # program does not see the key.
        self.page.click_on("aside h2")
        self.assertFalse(self.page.evaluate("document.activeElement === Module.canvas"))
        for name in ("space", "f", "Tab"):
            self.press(name)
        self.page.wait_frames(5)
        seen = prevented(self.page)
        self.assertTrue(seen and all(not c for _, _, c in seen), seen)
        self.assertEqual(os.listdir(self.browser.downloads), [], "F reached the program")

        # After the end, nothing is cancelled either: the end is shown with its button. (The
        # click gave the canvas the keys and locked the pointer; M gives the pointer back, so
        # that Escape reaches the program.)
        self.page.click_on("#canvas")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.pointerLockElement === Module.canvas"), 10),
            "the click did not lock the pointer")
        self.press("m")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.pointerLockElement === null"), timeout=10))
        self.press("Escape")
        self.assertTrue(self.page.wait(lambda: "has ended" in self.text(), timeout=30),
                        self.text())
        self.assertTrue(self.page.evaluate(
            "!document.getElementById('restart').hidden &&"
            " !document.getElementById('overlay').hidden"))
        text = self.text()
        for internal in ("SDL_Quit", "exit code", "Aborted"):
            self.assertNotIn(internal, text)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "restart")
        prevented(self.page)
        # The canvas lies under the end's message; Shift+Tab from the button reaches it.
        self.press("Tab", browser.SHIFT)
        self.assertTrue(self.page.evaluate("document.activeElement === Module.canvas"))
        for name in ("space", "F5", "Tab"):
            self.press(name)
        seen = prevented(self.page)
        self.assertTrue(seen and all(not c for _, _, c in seen), seen)
        self.assertNoConsoleError()

        # The button starts the program again. The ended page still counts its old frames
        # until the reload replaces it, so it is marked as open() marks the page it leaves.
        self.page.evaluate("window.leftBehind = true")
        self.page.click_on("#restart")
        self.assertTrue(self.page.wait(lambda: self.page.evaluate("!window.leftBehind") and
                                       self.page.frames() >= 5, timeout=120))
        self.assertTrue(self.page.evaluate("document.getElementById('overlay').hidden"))

    def test_a_click_on_the_canvas_gives_it_the_keys(self):
        self.open()
        self.page.click_on("aside h2")
        self.page.hold("f")
        self.page.wait_frames(5)
        self.assertEqual(os.listdir(self.browser.downloads), [], "F reached the program")
        self.page.click_on("#canvas")
        self.assertTrue(self.page.evaluate("document.activeElement === Module.canvas"))
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.pointerLockElement === Module.canvas"), 10))
        name, _ = self.page.screenshot()
        self.assertEqual(name, "screen00.png")
        # With the pointer given back (M), the keys still reach the program.
        self.page.hold("m")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.pointerLockElement === null"), 10))
        name, _ = self.page.screenshot()
        self.assertEqual(name, "screen01.png")
        self.assertNoConsoleError()

    def test_fullscreen_from_the_button_and_f1(self):
        self.open()
        # A 16:10 screen: fullscreen, the picture fills it at its aspect, as a desktop window
        # resized to it; back on the page, at the picture's 4:3.
        self.page.set_viewport(1280, 800)
        self.page.wait(lambda: self.page.evaluate("innerWidth") == 1280, timeout=10)
        self.page.click_on("#fullscreen")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.fullscreenElement !== null"), timeout=10))
        self.assertTrue(self.page.wait(lambda: self.page.canvas_size() == (1280, 800), 10),
                        self.page.canvas_size())
        self.assertEqual(self.page.box("#canvas"), (0, 0, 1280, 800))
        self.page.wait_frames(3)
        _, shot = self.page.screenshot()
        self.assertEqual(self.page.shot_size, (1280, 800))
        for name, x0, y0, x1, y1 in [("ceiling", 500, 30, 780, 90), ("floor", 500, 720, 780, 790),
                                     ("back wall", 560, 300, 720, 500)]:
            pixels = [shot[(y * 1280 + x) * 3:(y * 1280 + x) * 3 + 3]
                      for y in range(y0, y1, 3) for x in range(x0, x1, 3)]
            self.assertGreater(mean(pixels), 25, f"the {name} is dark in fullscreen")
        self.page.key("F1", True)
        self.page.key("F1", False)
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.fullscreenElement === null"), timeout=10),
            "F1 did not leave fullscreen")
        self.page.key("F1", True)
        self.page.key("F1", False)
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.fullscreenElement !== null"), timeout=10),
            "F1 did not enter fullscreen")
        self.page.key("Escape", True)
        self.page.key("Escape", False)
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.fullscreenElement === null"), timeout=10),
            "Escape did not leave fullscreen")
        self.assertTrue(self.page.wait(lambda: abs(
            self.page.canvas_size()[0] / self.page.canvas_size()[1] - 4 / 3) < 0.01, 10),
            self.page.canvas_size())
        self.page.wait_frames(5)
        self.assertNotIn("has ended", self.text(), "Escape in fullscreen ended the program")
        self.assertNoConsoleError()

    def test_the_canvas_fits_the_viewport(self):
        self.open()
        # (viewport width, height, device pixel ratio, a phone's, where the key list goes):
        # small and large windows, a high-density one, a phone upright and on its side, 4K.
        for width, height, ratio, phone, keys in [
                (640, 480, 1, False, "beside"), (1600, 1200, 1, False, "beside"),
                (900, 700, 2, False, "beside"), (390, 844, 3, True, "below"),
                (844, 390, 3, True, "beside"), (1920, 1080, 2, False, "beside")]:
            self.page.set_viewport(width, height, ratio, phone)
            self.page.wait(lambda: self.page.evaluate("innerWidth") == width, timeout=10)
            self.page.wait_frames(3)
            layout = self.page.evaluate(
                "(function () { var r = Module.canvas.getBoundingClientRect();"
                " var s = document.getElementById('stage');"
                " var d = document.documentElement; return {left: r.left, top: r.top,"
                " right: r.right, bottom: r.bottom, cssWidth: r.width - 2, cssHeight: r.height - 2,"
                " width: Module.canvas.width, height: Module.canvas.height,"
                " stageWidth: s.clientWidth, stageHeight: s.clientHeight,"
                " keys: document.querySelector('aside').getBoundingClientRect().toJSON(),"
                " scrollWidth: d.scrollWidth, scrollHeight: d.scrollHeight,"
                " innerWidth: innerWidth, innerHeight: innerHeight}; })()")
            where = f"viewport {width} x {height} at {ratio}: {layout}"
            if keys == "below":
                # The picture takes the width; the keys, below it, the rest of the height.
                self.assertGreaterEqual(layout["cssWidth"], width - 4, where)
                self.assertGreaterEqual(layout["keys"]["top"], layout["bottom"] - 1, where)
                self.assertGreaterEqual(layout["keys"]["width"], width - 1, where)
                self.assertGreater(layout["keys"]["height"], height / 4, where)
            else:
                self.assertGreaterEqual(layout["keys"]["left"], layout["right"] - 1, where)
            self.assertLessEqual(layout["scrollWidth"], layout["innerWidth"], where)
            self.assertLessEqual(layout["scrollHeight"], layout["innerHeight"], where)
            self.assertGreaterEqual(layout["left"], 0, where)
            self.assertGreaterEqual(layout["top"], 0, where)
            self.assertLessEqual(layout["right"], width, where)
            self.assertLessEqual(layout["bottom"], height, where)
            self.assertAlmostEqual(layout["cssWidth"] / layout["cssHeight"], 4 / 3, delta=0.01,
                                   msg=where)
            # It fills the stage in one direction.
            self.assertTrue(layout["stageWidth"] - 2 - layout["cssWidth"] < 1.5 or
                            layout["stageHeight"] - 2 - layout["cssHeight"] < 1.5, where)
            self.assertEqual((layout["width"], layout["height"]),
                             (round(layout["cssWidth"] * ratio), round(layout["cssHeight"] * ratio)),
                             where)
            # The picture follows the drawing buffer: a screenshot of its size, the room in it
            # (the lit ceiling at the top middle, the floor at the bottom middle).
            _, shot = self.page.screenshot()
            shot_width, shot_height = self.page.shot_size
            self.assertEqual((shot_width, shot_height), (layout["width"], layout["height"]), where)

            def box(x0, y0, x1, y1):
                return [shot[(y * shot_width + x) * 3:(y * shot_width + x) * 3 + 3]
                        for y in range(int(y0 * shot_height), int(y1 * shot_height), 2)
                        for x in range(int(x0 * shot_width), int(x1 * shot_width), 2)]

            self.assertGreater(mean(box(0.35, 0.05, 0.65, 0.12)), 25, f"no ceiling: {where}")
            self.assertGreater(mean(box(0.35, 0.88, 0.65, 0.97)), 25, f"no floor: {where}")
        self.assertNoConsoleError()

    def test_the_loading_shows_its_progress(self):
        self.page.send("Network.enable")
        # About 2 Mbit/s.
        self.page.send("Network.emulateNetworkConditions",
                       {"offline": False, "latency": 20, "downloadThroughput": 250000,
                        "uploadThroughput": 250000})
        self.page.navigate(self.server.url())
        seen = []

        def sample():
            state = self.page.evaluate(
                "(function () { var o = document.getElementById('overlay');"
                " var p = document.getElementById('progress');"
                " return o ? [o.hidden, p.hidden, p.value, (window.Module && Module.frames) || 0]"
                " : null; })()")
            if state:
                seen.append(tuple(state))
            return bool(state) and state[3] >= 1

        self.assertTrue(self.page.wait(sample, timeout=120), seen[-5:])
        first = self.page.evaluate("Module.firstFrameMs")
        sys.stderr.write(f"[first frame after {first} ms at 2 Mbit/s] ")
        loading = [value for hidden, bar_hidden, value, frames in seen
                   if not hidden and not bar_hidden and frames == 0]
        self.assertTrue(any(0 < v < 1 for v in loading), f"no progress part way: {seen[:20]}")
        self.assertEqual(loading, sorted(loading), "the progress went back")
        self.assertTrue(self.page.wait(
            lambda: self.page.evaluate("document.getElementById('overlay').hidden"), timeout=10))
        self.assertNoConsoleError()

    def test_settings_from_the_address(self):
        self.open("?language=1&width=1024&height=768&colour=red&lights=4&size=64"
                  "&technique=textures&fullscreen=n&bench=0")
        self.assertEqual(self.page.evaluate("Module.arguments"),
                         ["--language", "1", "--width", "1024", "--height", "768",
                          "--lights", "4", "--size", "64", "--technique", "textures",
                          "--fullscreen", "n"])
        self.page.pump()
        ignored = [text for level, text in self.page.console if "ignored" in (text or "")]
        self.assertEqual(len(ignored), 1, self.page.console)
        self.assertIn("colour", ignored[0])
        self.assertNoConsoleError()

    def test_the_benchmark_shows_its_table_and_offers_its_rows(self):
        # A short window: the table's eleven rows do not fit, and scroll in their box.
        self.page.set_viewport(640, 300)
        lights = ",".join(str(n) for n in range(11))
        self.open(f"?bench=1&frames=3&bench-seconds=0&lights={lights}&size=16&csv=rows.csv",
                  frames=0)
        self.assertEqual(self.page.evaluate("Module.arguments"),
                         ["--bench", "--frames", "3", "--bench-seconds", "0", "--lights", lights,
                          "--size", "16", "--csv", "rows.csv"])
        path = os.path.join(self.browser.downloads, "rows.csv")
        self.assertTrue(self.page.wait(lambda: os.path.exists(path) and
                                       self.page.evaluate("!!document.getElementById('benchmark')"),
                                       timeout=300), self.page.console)
        with open(path) as f:
            rows = list(csv.reader(io.StringIO(f.read())))
        self.assertEqual(rows[0][:7], ["platform", "renderer", "threads", "technique", "lights",
                                       "size", "frames"])
        self.assertEqual([(r[0], r[3], r[4], r[5], r[6]) for r in rows[1:]],
                         [("browser", "textures", str(n), "16", "3") for n in range(11)])
        for r in rows[1:]:
            self.assertTrue(0 < float(r[7]) <= float(r[8]) <= float(r[9]), r)
        # The page's 640 x 300 has room for a canvas far smaller than the window's 800 x 600:
        # the cells draw 800 x 600 all the same, shown scaled.
        self.assertEqual(rows[0][15:17], ["width", "height"])
        self.assertEqual({(r[15], r[16]) for r in rows[1:]}, {("800", "600")})
        self.assertLess(self.page.box("#canvas")[2], 800)
        # The renderer is the browser's own name for it, as WEBGL_debug_renderer_info gives it.
        renderer = self.page.evaluate(
            "(function () { var gl = document.createElement('canvas').getContext('webgl');"
            " var info = gl.getExtension('WEBGL_debug_renderer_info');"
            " return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : null; })()")
        self.assertTrue(renderer, "this Chromium does not tell its renderer")
        self.assertEqual({r[1] for r in rows[1:]}, {renderer})
        self.assertNotEqual(renderer, "WebKit WebGL")

        shown = self.page.evaluate("Array.from(document.querySelectorAll('#benchmark tr'))"
                                   ".map(r => Array.from(r.cells).map(c => c.textContent))")
        self.assertEqual(shown, rows)
        self.assertIn("The benchmark has ended", self.text())
        # The table's box lies in the picture's place with the button below it, and scrolls; the
        # page does not.
        stage, table = self.page.box("#stage"), self.page.box("#results")
        restart = self.page.box("#restart")
        self.assertGreaterEqual(table[1], stage[1])
        self.assertLessEqual(restart[1] + restart[3], stage[1] + stage[3] + 0.5)
        self.assertLessEqual(table[1] + table[3], restart[1])
        self.assertLessEqual(self.page.evaluate("document.documentElement.scrollHeight"), 300)
        self.assertGreater(self.page.evaluate(
            "document.getElementById('results').scrollHeight -"
            " document.getElementById('results').clientHeight"), 0, "the rows all fit")
        x, y = self.page.centre("#results")
        self.page.send("Input.dispatchMouseEvent",
                       {"type": "mouseWheel", "x": x, "y": y, "deltaX": 0, "deltaY": 120})
        self.assertTrue(self.page.wait(lambda: self.page.evaluate(
            "document.getElementById('results').scrollTop") > 0, 10), "the table does not scroll")
        self.assertNoConsoleError()

    def test_the_benchmark_draws_the_size_asked_and_charges_each_part_its_work(self):
        # The page samples its frame count as the program runs.
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.frameSamples = [];
            setInterval(function () {
              if (window.Module && Module.frames) frameSamples.push([performance.now(), Module.frames]);
            }, 20);"""})
        self.open("?bench=1&frames=60&bench-seconds=0&lights=0,2&width=640&height=480"
                  "&csv=rows.csv", frames=0)
        path = os.path.join(self.browser.downloads, "rows.csv")
        self.assertTrue(self.page.wait(lambda: os.path.exists(path) and
                                       self.page.evaluate("!!document.getElementById('benchmark')"),
                                       timeout=300), self.page.console)
        with open(path) as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([(r["lights"], r["width"], r["height"]) for r in rows],
                         [("0", "640", "480"), ("2", "640", "480")])
        dark, lit = rows
        # Without lights the shadow part has nothing to render: it comes out next to nothing
        # beside the camera view, timed in the same frames; with lights the shadow part has
        # work. (The parts' frames are not the timed ones, so neither part is weighed against
        # the frame: a busy machine may slow the one and not the other.)
        frame, shadow, camera = (float(dark[k]) for k in ("p50_ms", "shadow_ms", "camera_ms"))
        self.assertLess(shadow, 0.2 * camera, dark)
        self.assertGreater(float(lit["shadow_ms"]), 0, lit)
        # A frame's time holds its drawing, not only the handing over of it (a WebGL finish
        # waits for nothing in Chromium): against the page's own clock, the first cell's timed
        # frames (10 to 69, after the warm-up) came at least this often.
        samples = [s for s in self.page.evaluate("frameSamples") if 15 <= s[1] <= 65]
        self.assertGreater(len(samples), 5, samples)
        wall = (samples[-1][0] - samples[0][0]) / (samples[-1][1] - samples[0][1])
        self.assertGreater(frame, 0.3 * wall, f"median {frame} ms, {wall:.2f} ms a frame on the "
                                              "page's clock")
        self.assertNoConsoleError()

    def test_the_benchmarks_truth_is_linuxs_for_every_technique(self):
        # The page's benchmark and the desktop program's, the same cells: each row's held frame
        # against the ray cast, within TRUTH_FROM_DESKTOP of Linux's and under the bound the
        # technique's own test allows (the room's textures exactly on the truth).
        if not ARGS.reference_binary:
            self.skipTest("no --reference-binary to compare with")
        bounds = dict(CUBE_TRUTH_BOUND, textures=0)
        for lights, size in ((2, 128), (10, 512)):
            with self.subTest(lights=lights, size=size):
                cells = (f"frames=2&bench-seconds=0&lights={lights}&size={size}"
                         "&technique=textures,cube,cube-pcf")
                self.open(f"?bench=1&{cells}&csv=truth-{lights}.csv", frames=0)
                path = os.path.join(self.browser.downloads, f"truth-{lights}.csv")
                self.assertTrue(self.page.wait(lambda: os.path.exists(path), timeout=300),
                                self.page.console)
                with open(path) as f:
                    page = list(csv.DictReader(f))
                desktop = desktop_bench(ARGS.reference_binary, ARGS.data,
                                        ["--" + pair for pair in cells.split("&")])
                self.assertEqual([r["technique"] for r in page], [r["technique"] for r in desktop])
                for ours, theirs in zip(page, desktop):
                    technique = ours["technique"]
                    error, linux = float(ours["truth_error"]), float(theirs["truth_error"])
                    sys.stderr.write(f"[{technique} {lights} x {size}: truth_error {error:.5f}, "
                                     f"Linux {linux:.5f}] ")
                    self.assertLessEqual(error, bounds[technique], technique)
                    self.assertLessEqual(abs(error - linux), TRUTH_FROM_DESKTOP, technique)
                    self.assertGreaterEqual(float(ours["truth_error_shadowed"]), error)
        self.assertNoConsoleError()

    def test_a_bad_address_shows_its_reason(self):
        # The program says why first, then its usage; the page shows the why.
        for query, reason in (("?width=abc", '--width: "abc" is not a size from 0 up'),
                              ("?lights=11", '--lights: "11" is not 0 to 10 lights'),
                              ("?bench=0&frames=5", "--frames belongs to --bench")):
            with self.subTest(query):
                self.page.evaluate("window.leftBehind = true")
                self.page.navigate(self.server.url(query))
                self.assertTrue(self.page.wait(lambda: self.page.evaluate("!window.leftBehind") and
                                               "ended" in self.text(), timeout=120),
                                self.page.console)
                message = self.page.evaluate("document.getElementById('message').textContent")
                self.assertEqual(message, "The program ended with an error: " + reason)

    def test_the_address_picks_no_download_name(self):
        # A plain .csv name is the download's; any other gives the default, with a line on the
        # console and on the page, and no name moves the screenshots' numbering.
        for value, name in (("setup.exe", "varonel-bench.csv"),
                            ("screen07.png", "varonel-bench.csv"),
                            ("/dev/null", "varonel-bench.csv"),
                            ("../rows.csv", "varonel-bench.csv"),
                            ("rows.csv.exe", "varonel-bench.csv"),
                            ("screen07.csv", "screen07.csv")):
            with self.subTest(value):
                for old in os.listdir(self.browser.downloads):
                    os.remove(os.path.join(self.browser.downloads, old))
                self.page.console.clear()
                self.open("?bench=1&frames=1&bench-seconds=0&lights=0&csv=" +
                          urllib.parse.quote(value, safe=""), frames=0)
                self.assertTrue(self.page.wait(
                    lambda: self.page.evaluate("!!document.getElementById('benchmark')") and
                    os.listdir(self.browser.downloads) == [name], timeout=120),
                    (os.listdir(self.browser.downloads), self.page.console))
                self.assertEqual(self.page.evaluate("Module.arguments")[-2:], ["--csv", name])
                self.assertIsNone(self.page.evaluate(
                    "localStorage.getItem('varonel.nextScreenshot')"))
                self.page.pump()
                said = [text for level, text in self.page.console
                        if "not a plain .csv file name" in (text or "")]
                refused = name != value
                self.assertEqual(len(said), 1 if refused else 0, self.page.console)
                self.assertEqual("is not a plain .csv name" in self.text(), refused, self.text())
                self.assertNoConsoleError()
        # A screenshot still takes the first number.
        self.page.fit_canvas(W, H)
        self.page.set_viewport(1024, 800)
        self.open()
        self.assertEqual(self.page.screenshot()[0], "screen00.png")

    def test_the_tab_keeps_the_pages_title(self):
        # The titles the program gives its window, as the page is told them.
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.titlesSeen = [];
            Object.defineProperty(window, 'Module', {configurable: true,
              get: function () { return window.moduleSeen; },
              set: function (module) {
                var told = module.onTitle;
                if (told && !told.watched) {
                  module.onTitle = function (text) { titlesSeen.push(text); told(text); };
                  module.onTitle.watched = true;
                }
                window.moduleSeen = module;
              }});"""})
        self.open()
        self.assertEqual(self.page.evaluate("titlesSeen"), ["Varonel"])
        self.assertEqual(self.page.evaluate("document.title"), PAGE_TITLE)
        self.assertEqual(self.page.evaluate("document.getElementById('heading').textContent"),
                         "Varonel")
        self.assertNoConsoleError()

    def test_files_are_sent_compressed(self):
        self.open()
        for name in ("index.html", "varonel.js", "varonel.wasm", "varonel.data"):
            self.assertIn(name, self.server.compressed_sent)


# The page's clock standing still from its first moment: performance.now, which the program's
# clock reads (emscripten_get_now), gives its first value every time.
STILL_CLOCK = ("(function () { var still = performance.now();"
               " performance.now = function () { return still; }; })();")

# The default frame against the desktop program's, objects and their shadows included: every
# pixel below the statistics rows within three levels, but where an edge falls, a silhouette, a
# shadow's outline, a coast on the earth, which the two rasterisers (SwiftShader, llvmpipe)
# place a pixel or a shadow texel apart. An edge is a neighbourhood of 5 x 5 pixels that
# spans more than EDGE_LEVELS in either picture; beyond three levels lie 0.19 % of the pixels,
# all but 11 of them at an edge. The smallest lit face, the cube's top, covers 0.4 %.
FRAME_BEYOND_SHARE = 0.004
FRAME_OFF_EDGE_SHARE = 0.0005
EDGE_REACH = 2
EDGE_LEVELS = 24


def at_edge(pictures, x, y, width=W, height=H):
    """Whether the pixel lies at an edge of any of the pictures (see EDGE_LEVELS)."""
    for data in pictures:
        levels = [max(data[(yy * width + xx) * 3:(yy * width + xx) * 3 + 3])
                  for yy in range(max(STATISTICS_ROWS, y - EDGE_REACH),
                                  min(height, y + EDGE_REACH + 1))
                  for xx in range(max(0, x - EDGE_REACH), min(width, x + EDGE_REACH + 1))]
        if max(levels) - min(levels) > EDGE_LEVELS:
            return True
    return False


class StillPage(PageTest):
    """The page with its clock standing still: no time passes between frames, so the objects
    stay at their start angles and every frame is the start's, the desktop program's too when
    its clock stands still (desktop_screenshot)."""

    def setUp(self):
        super().setUp()
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": STILL_CLOCK})
        self.open()
        self.page.fit_canvas(W, H)

    def test_the_default_frame_matches_the_desktop_programs(self):
        if not ARGS.reference_binary:
            self.skipTest("no --reference-binary to compare with")
        _, ours = self.page.screenshot()
        self.page.wait_frames(5)
        _, again = self.page.screenshot()
        start = STATISTICS_ROWS * W * 3
        self.assertTrue(ours[start:] == again[start:], "the objects moved: the clock ran")
        theirs = desktop_screenshot(ARGS.reference_binary, ARGS.data, [], still_clock=True)

        beyond, off_edge = 0, []
        for i in range(start, len(ours), 3):
            if max(abs(ours[i + k] - theirs[i + k]) for k in range(3)) <= ROOM_TOLERANCE:
                continue
            beyond += 1
            x, y = (i // 3) % W, (i // 3) // W
            if not at_edge((ours, theirs), x, y):
                off_edge.append((x, y, ours[i:i + 3], theirs[i:i + 3]))
        compared = W * (H - STATISTICS_ROWS)
        self.assertLessEqual(beyond / compared, FRAME_BEYOND_SHARE,
                             f"{beyond} pixels differ by more than {ROOM_TOLERANCE} levels")
        self.assertLessEqual(len(off_edge) / compared, FRAME_OFF_EDGE_SHARE,
                             f"{len(off_edge)} of them away from any edge, as at (x, y, the "
                             f"page's, the desktop's) {off_edge[:5]}")
        differences = [abs(a - b) for a, b in zip(ours[start:], theirs[start:])]
        self.assertLessEqual(sum(differences) / len(differences), ROOM_MEAN_TOLERANCE)
        self.assertNoConsoleError()


# The cube maps' frame against the desktop program's, both clocks standing still: the two
# rasterisers (SwiftShader, llvmpipe) may decide a shadow map's texel on either side of a
# caster's outline, which flips that texel's patch of room pixels by one light's step, and with
# PCF spreads the flip over 3 x 3 texels by one tap of nine. Measured at the start (2 lights,
# S = 128), on WebGL 2 and WebGL 1 alike: 0.09 % of the pixels beyond three levels with hard
# edges, 0.61 % with PCF (0.36 % and 0.41 % at 10 lights and S = 512), the mean difference
# below 0.25. PCF left out, or a light's maps or a level wrong, moves 6 % and more.
CUBE_BEYOND_SHARE = 0.01
CUBE_MEAN_TOLERANCE = 0.5

# Against the ray cast (scene/truth/ShadowTruth.h, through varonel_bench --truth-of): the share
# of compared interior room pixels off the truth's level may be at most what the desktop's GL
# test of the cube maps allows (tests/gl/techniques/ShadowTechniqueGlTest.cpp), and lie within
# TRUTH_FROM_DESKTOP of the desktop program's in the same frame; the first catches a fault the
# two programs share (their CubeMapPasses), the second one of the page's own. Measured: 0.19 % and
# 0.28 % hard at 2 x 128 and 10 x 512, 5.1 % and 6.8 % with PCF, each within 0.05 % of the
# desktop's.
CUBE_TRUTH_BOUND = {"cube": 0.0072, "cube-pcf": 0.090}
TRUTH_FROM_DESKTOP = 0.01
TRUTH_CELLS = [("cube", 2, 128), ("cube", 10, 512), ("cube-pcf", 2, 128), ("cube-pcf", 10, 512)]


def row2_glyphs(shot):
    """Row 2 of the statistics, "128 2 cube maps PCF": its white glyph pixels."""
    return [min(p) >= 250 for p in region(shot, 0, 32, 220, 48)]


def bench_binary():
    """The frame benchmark beside the reference binary's build, if it was built."""
    path = os.path.join(os.path.dirname(os.path.abspath(ARGS.reference_binary)), "bench",
                        "varonel_bench")
    return path if ARGS.reference_binary and os.access(path, os.X_OK) else None


class CubeMapsPage(PageTest):
    """The cube shadow maps in the page on WebGL 2, as headless Chromium gives it, the page's
    clock standing still (as StillPage's)."""
    webgl = 2
    truth_cells = TRUTH_CELLS

    def setUp(self):
        super().setUp()
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": STILL_CLOCK})

    def open_still(self, query=""):
        self.open(query)
        self.page.fit_canvas(W, H)
        self.assertEqual(self.page.evaluate("GL.currentContext.version"), self.webgl,
                         "not the WebGL the test is for")

    def test_v_cycles_the_techniques_and_draws_the_desktops_cube_maps(self):
        if not ARGS.reference_binary:
            self.skipTest("no --reference-binary to compare with")
        self.open_still()
        _, plain = self.page.screenshot()
        start = STATISTICS_ROWS * W * 3
        for presses, technique in ((1, "cube maps"), (2, "cube maps PCF")):
            self.page.hold("v")
            _, ours = self.page.screenshot()
            theirs = desktop_screenshot(ARGS.reference_binary, ARGS.data, ["v"] * presses,
                                        still_clock=True)
            self.assertEqual(row2_glyphs(ours), row2_glyphs(theirs),
                             f"row 2 does not name {technique} as the desktop's does")
            self.assertNotEqual(row2_glyphs(ours), row2_glyphs(plain))
            back = region(ours, 215, 120, 570, 470)
            self.assertGreater(sum(1 for p in back if max(p) < 80) / len(back), 0.05,
                               f"{technique}: no shadows on the back wall")
            differences = [max(abs(ours[i + k] - theirs[i + k]) for k in range(3))
                           for i in range(start, len(ours), 3)]
            beyond = sum(1 for d in differences if d > ROOM_TOLERANCE)
            self.assertLessEqual(beyond / len(differences), CUBE_BEYOND_SHARE,
                                 f"{technique}: {beyond} pixels differ from the desktop's by "
                                 f"more than {ROOM_TOLERANCE} levels")
            channels = [abs(a - b) for a, b in zip(ours[start:], theirs[start:])]
            self.assertLessEqual(sum(channels) / len(channels), CUBE_MEAN_TOLERANCE, technique)
        # The third V: the textures again, the frame as it was.
        self.page.hold("v")
        _, again = self.page.screenshot()
        self.assertEqual(row2_glyphs(again), row2_glyphs(plain))
        self.assertTrue(again[start:] == plain[start:], "the textures' frame is not as before")
        self.assertNoConsoleError()

    def test_the_cube_maps_meet_the_ray_cast_as_the_desktops_do(self):
        bench = bench_binary()
        if bench is None:
            self.skipTest("no varonel_bench beside --reference-binary to cast the rays")
        folder = tempfile.mkdtemp(prefix="varonel-truth-")
        xvfb = harness.Xvfb(1280, 1024, 24)
        try:
            for technique, lights, size in self.truth_cells:
                with self.subTest(technique=technique, lights=lights, size=size):
                    self.open_still(f"?technique={technique}&lights={lights}&size={size}")
                    _, shot = self.page.screenshot()
                    for key in NO_OBJECTS:
                        self.page.hold(key)
                    _, empty = self.page.screenshot()
                    files = [os.path.join(folder, name) for name in ("shot.raw", "empty.raw")]
                    for path, data in zip(files, (shot, empty)):
                        with open(path, "wb") as f:
                            f.write(data)
                    run = subprocess.run(
                        [bench, "--truth-of", *files, "--lights", str(lights), "--size",
                         str(size), "--technique", technique],
                        cwd=os.path.dirname(os.path.abspath(ARGS.data)), env=xvfb.env,
                        capture_output=True, text=True, timeout=120)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    lines = [line for line in run.stdout.splitlines()
                             if line.startswith("truth_error ")]
                    self.assertTrue(lines, run.stdout)
                    words = lines[-1].split()
                    desktop, page = float(words[2]), float(words[4])
                    # (A picture dark all over compares nothing, and so misses nothing.)
                    self.assertGreaterEqual(int(words[7]), 0.95 * int(words[6]),
                                            "too few of the page's pixels compared")
                    sys.stderr.write(f"[{technique} {lights} x {size}: truth_error "
                                     f"{page:.6f}, desktop {desktop:.6f}] ")
                    self.assertLessEqual(page, CUBE_TRUTH_BOUND[technique])
                    self.assertLessEqual(abs(page - desktop), TRUTH_FROM_DESKTOP)
                    self.assertNoConsoleError()
        finally:
            xvfb.close()
            shutil.rmtree(folder, ignore_errors=True)


class CubeMapsOnWebGl1(CubeMapsPage):
    """The same where the browser refuses WebGL 2: the distances packed into bytes."""
    browser_args = ("--disable-webgl2",)
    webgl = 1
    truth_cells = [("cube", 2, 128), ("cube-pcf", 10, 512)]


class TouchScreen(PageTest):
    """The page on a touch screen, the drawing buffer at 800 x 600."""

    def setUp(self):
        super().setUp()
        self.open()
        self.page.fit_canvas(W, H)
        self.page.enable_touch()

    def tap(self, selector, frames=3):
        x, y = self.page.centre(selector)
        self.page.touch("touchStart", [(x, y)])
        self.page.wait_frames(frames)
        self.page.touch("touchEnd", [])
        self.page.wait_frames(2)

    def test_one_finger_looks_and_two_fly(self):
        for key in NO_OBJECTS:
            self.page.hold(key)
        x, y = self.page.centre("#canvas")
        start = STATISTICS_ROWS * W * 3
        _, before = self.page.screenshot()

        # A finger held still: no flight, no turn (the touch is not a mouse button).
        self.page.touch("touchStart", [(x, y)])
        self.page.wait_frames(6)
        _, still = self.page.screenshot()
        self.assertTrue(still[start:] == before[start:], "a finger held still moved the view")

        # Dragged 100 pixels right, then down: the room follows the finger.
        for axis, (dx, dy) in [("x", (1, 0)), ("y", (0, 1))]:
            _, was = self.page.screenshot()
            for step in range(1, 11):
                self.page.touch("touchMove", [(x + 10 * step * dx, y + 10 * step * dy)])
                self.page.wait_frames(1)
            _, now = self.page.screenshot()
            moved = picture_move(was, now, axis)
            self.assertTrue(50 < moved < 160, f"a drag of 100 pixels moved the room {moved} "
                            f"pixels along {axis}")
            x, y = x + 100 * dx, y + 100 * dy
        self.page.touch("touchEnd", [])
        self.page.hold("r")  # the camera back at the start

        # Two fingers moved up fly forward, into the room, until they are lifted; moved down,
        # back out of it.
        _, start_pose = self.page.screenshot()
        x, y = self.page.centre("#canvas")
        previous = start_pose
        for direction, name in [(-1, "forward"), (1, "back")]:
            self.page.touch("touchStart", [(x - 60, y), (x + 60, y)])
            for step in range(1, 7):
                self.page.touch("touchMove", [(x - 60, y + 10 * step * direction),
                                              (x + 60, y + 10 * step * direction)])
            self.page.wait_frames(15)
            self.page.touch("touchEnd", [])
            self.page.wait_frames(2)
            _, flown = self.page.screenshot()
            _, later = self.page.screenshot()
            self.assertTrue(later[start:] == flown[start:], f"still flying {name} after the lift")
            if direction < 0:
                self.assertLess(black_share(flown), black_share(previous) - 0.02,
                                "two fingers moved up did not fly forward")
            else:
                self.assertGreater(black_share(flown), black_share(previous) + 0.02,
                                   "two fingers moved down did not fly back")
            previous = flown
        self.assertNoConsoleError()

    def test_the_buttons_are_the_keys(self):
        self.assertTrue(self.page.evaluate(
            "Array.from(document.querySelectorAll('#touch-keys button'))"
            ".every(function (b) { return b.getBoundingClientRect().width >= 30; })"),
            "the buttons are not shown")
        self.assertEqual(self.page.evaluate(
            "Array.from(document.querySelectorAll('#touch-keys button'))"
            ".map(function (b) { return b.textContent; })"),
            ["F", "T", "P", "V", "H", "+", "\u2212"])

        def button(label):
            index = ["F", "T", "P", "V", "H", "+", "-"].index(label) + 1
            return f"#touch-keys button:nth-child({index})"

        def row2(shot):
            return [min(p) >= 250 for p in region(shot, 0, 32, 120, 48)]

        self.page.hold("c")  # the objects still, their shadows the same from shot to shot
        _, plain = self.page.screenshot()

        # F: a screenshot arrives.
        before = set(os.listdir(self.browser.downloads))
        self.tap(button("F"))
        self.assertTrue(self.page.wait(
            lambda: any(n.endswith(".png") for n in set(os.listdir(self.browser.downloads)) - before),
            30), "F's button took no screenshot")

        # T: the preview, and T again takes it away.
        self.tap(button("T"))
        _, preview = self.page.screenshot()
        for x, y in PREVIEW_SQUARES:
            square = square_pixels(preview, x, y)
            grey = sum(1 for p in square if max(p) - min(p) <= 3)
            self.assertGreater(grey / len(square), 0.9, f"square at {x}, {y}: no preview")
        self.tap(button("T"))
        _, back = self.page.screenshot()
        square = square_pixels(back, *PREVIEW_SQUARES[0])
        self.assertLess(sum(1 for p in square if max(p) - min(p) <= 3) / len(square), 0.9,
                        "T's button left the preview on")

        # + and -: a light more in row 2, and as before.
        self.tap(button("+"))
        _, three = self.page.screenshot()
        self.tap(button("-"))
        _, two = self.page.screenshot()
        self.assertNotEqual(row2(three), row2(plain), "+ left row 2 as it was")
        self.assertEqual(row2(two), row2(plain), "- did not undo +")

        # P: wireframe, the shadows in the preview outlines of the objects' faces; again, filled.
        def shadow_pixels():
            _, shot = self.page.screenshot()
            return sum(sum(shadowed(square_pixels(shot, x, y))) for x, y in PREVIEW_SQUARES)

        self.tap(button("T"))
        filled = shadow_pixels()
        self.tap(button("P"))
        outlined = shadow_pixels()
        self.tap(button("P"))
        again = shadow_pixels()
        self.tap(button("T"))
        self.assertLess(outlined, 0.7 * filled, "P's button did not outline the shadows")
        self.assertAlmostEqual(again, filled, delta=0.02 * filled,
                               msg="P's button again did not fill them")

        # H: the help panel while the button is held, not after.
        x, y = self.page.centre(button("H"))
        self.page.touch("touchStart", [(x, y)])
        self.page.wait_frames(3)
        _, helped = self.page.screenshot()
        self.page.touch("touchEnd", [])
        self.page.wait_frames(3)
        _, after = self.page.screenshot()
        # (The panel darkens the picture behind its lines.)
        behind = (100, 150, 700, 450)
        self.assertLess(mean(region(helped, *behind)), 0.75 * mean(region(plain, *behind)),
                        "H's button showed no help")
        self.assertGreater(mean(region(after, *behind)), 0.9 * mean(region(plain, *behind)),
                           "the help stayed after H's button was let go")

        # V: the cube maps, which row 2 names.
        self.tap(button("V"))
        _, cubes = self.page.screenshot()
        self.assertNotEqual(row2(cubes), row2(plain), "V's button left row 2 as it was")
        self.assertEqual(self.page.errors(), [])


class PageWithoutWebGl(PageTest):
    browser_args = ("--disable-3d-apis", "--disable-webgl")

    def test_the_page_says_webgl_is_needed(self):
        self.page.navigate(self.server.url())
        self.assertTrue(self.page.wait(lambda: "WebGL" in (self.text() or ""), timeout=30))
        self.assertIn("browser with WebGL", self.text())
        self.assertEqual(self.page.errors(), [])


class PageOpenedAsAFile(PageTest):
    def test_the_page_says_how_to_serve_it(self):
        self.page.navigate("file://" + os.path.abspath(os.path.join(ARGS.site, "index.html")))
        self.assertTrue(self.page.wait(lambda: "serve-web.sh" in (self.text() or ""), timeout=30))
        self.assertIn("opened as a file", self.text())
        for internal in ("Script error", "Aborted"):
            self.assertNotIn(internal, self.text())
        self.assertEqual(self.page.errors(), [])


def desktop_bench(binary, data, args):
    """The rows of the native program's benchmark with these arguments (--frames=2 and so
    on), drawn 800 x 600 on an X server of its own."""
    xvfb = harness.Xvfb(1280, 1024, 24)
    demo = None
    try:
        demo = harness.Demo(xvfb, init_txt=harness.WINDOWED_800, count_frames=False,
                            binary=binary, data_dir=data, launcher=[],
                            args=["--bench", *args, "--csv", "rows.csv"]).start()
        assert demo.wait_exit(timeout=300) == 0, demo.stderr()
        with open(os.path.join(demo.dir, "rows.csv")) as f:
            return list(csv.DictReader(f))
    finally:
        if demo:
            demo.cleanup()
        xvfb.close()


def desktop_screenshot(binary, data, keys, still_clock=False, args=()):
    """The screenshot the native program takes after the same keys, on an X server of its own;
    with still_clock, its clock standing still (frame_counter.c), as StillPage stops the
    page's; args are its command line."""
    xvfb = harness.Xvfb(1280, 1024, 24)
    demo = None
    try:
        env = {"FRAME_COUNTER_STILL_CLOCK": "1"} if still_clock else {}
        demo = harness.Demo(xvfb, init_txt=harness.WINDOWED_800, count_frames=True,
                            binary=binary, data_dir=data, launcher=[], env=env,
                            args=args).start()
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
