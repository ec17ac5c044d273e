"""The mouse as the user shares it with other windows: the pointer is held in the middle of the
program's window only while the window has the focus and has the pointer captured. Another
window taking the focus gives it back; M gives it back and takes it again; a click in the
window takes it, and that click flies nowhere. Driven with real pointer motion, clicks and focus
changes; whether the view turned is read from the program's own screenshots."""

import os
import subprocess
import time

import harness
from harness import DemoTestCase, read_raw, wait_until

W, H = 640, 480
SETTINGS = f"width = {W}\nheight = {H}\nfullscreen = n\nlanguage = 0\n"
STATISTICS_ROWS = 4 * 16  # the statistics and the line under them ("saved ...") change from shot to shot


class Pointer(DemoTestCase):
    def start(self):
        """The demo in a window, with the focus, its objects no longer spinning (C), so that
        two screenshots differ only where the view has turned or moved."""
        demo = self.demo(init_txt=SETTINGS).start()
        wid = demo.find_window("Varonel")
        self.assertIsNotNone(wid, demo.stderr())
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        demo.hold("c")
        return demo, wid

    def centre(self, demo, wid):
        x, y, w, h = demo.geometry(wid)
        return x + w // 2, y + h // 2

    def pointer(self, demo):
        out = demo.x("xdotool", "getmouselocation").stdout
        fields = dict(part.split(":") for part in out.split())
        return int(fields["x"]), int(fields["y"])

    def move(self, demo, x, y):
        demo.x("xdotool", "mousemove", str(x), str(y))

    def view(self, demo):
        """The picture below the statistics rows, from a screenshot (F)."""
        before = demo.files(r"screen\d\d\.raw")
        demo.hold("f")
        name = demo.wait_new_file(r"screen\d\d\.raw", before, W * H * 3)
        self.assertIsNotNone(name, "no screenshot was written")
        return read_raw(os.path.join(demo.dir, name), W, H)[STATISTICS_ROWS * W * 3:]

    def assert_same_view(self, a, b, why):
        differing = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
        self.assertEqual(differing, 0, f"{why}: {differing} pixels differ")

    def assert_other_view(self, a, b, why):
        if a == b:
            self.fail(why)

    def assert_held_in_the_middle(self, demo, wid):
        centre = self.centre(demo, wid)
        self.assertTrue(wait_until(lambda: self.pointer(demo) == centre, timeout=5),
                        f"the pointer is at {self.pointer(demo)}, not held at {centre}")

    def assert_left_where_moved(self, demo, x, y):
        self.move(demo, x, y)
        self.assertTrue(demo.wait_frames(20), demo.stderr())
        self.assertEqual(self.pointer(demo), (x, y), "the program moved the pointer")

    def other_window(self, demo, x, y):
        """A second X window, a person's other program, at (x, y); its id."""
        before = {wid for wid, _ in demo.top_windows()}
        proc = subprocess.Popen(["xmessage", "-geometry", f"+{x}+{y}", "another program"],
                                env=demo.xvfb.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(proc.wait, 5)
        self.addCleanup(proc.kill)
        found = []

        def shown():
            found[:] = [wid for wid, name in demo.top_windows()
                        if wid not in before and name == "xmessage" and demo.is_viewable(wid)]
            return bool(found)

        self.assertTrue(wait_until(shown, timeout=10), "xmessage did not appear")
        return found[0]

    def test_another_window_with_the_focus_has_the_pointer_to_itself(self):
        demo, wid = self.start()
        self.assert_held_in_the_middle(demo, wid)
        still = self.view(demo)

        other = self.other_window(demo, 900, 700)
        # The other window takes the focus (on Xvfb no window manager gives it on a click),
        # and the user clicks in it.
        demo.focus(other)
        self.assertTrue(demo.wait_frames(3), demo.stderr())
        ox, oy, ow, _ = demo.geometry(other)
        self.move(demo, ox + ow // 2, oy + 4)
        demo.x("xdotool", "click", "1")
        for x, y in ((1000, 800), (100, 100)):
            with self.subTest(pointer=(x, y)):
                self.assert_left_where_moved(demo, x, y)

        # The focus back alone does not take the pointer back.
        demo.focus(wid)
        self.assertTrue(demo.wait_frames(3), demo.stderr())
        x, y, w, h = demo.geometry(wid)
        self.assert_left_where_moved(demo, x + w // 4, y + h // 4)
        # The user's click does, and the view is as it was: the motion turned nothing, and the
        # click only took the pointer. (Wine activates its window on the click.)
        demo.x("xdotool", "click", "1")
        self.assert_held_in_the_middle(demo, wid)
        self.assert_same_view(still, self.view(demo), "the view turned in the background")
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_m_and_a_click_give_back_and_take_the_pointer(self):
        demo, wid = self.start()
        x, y, w, h = demo.geometry(wid)
        self.assert_held_in_the_middle(demo, wid)
        still = self.view(demo)

        demo.hold("m")  # given back: the pointer goes where the user moves it
        self.assert_left_where_moved(demo, x + 60, y + 50)
        self.assert_same_view(still, self.view(demo), "the view turned with the pointer given back")

        demo.hold("m")  # taken: back in the middle, without turning the view
        self.assert_held_in_the_middle(demo, wid)
        self.assert_same_view(still, self.view(demo), "taking the pointer turned the view")

        # Captured, a motion turns the view, and the pointer comes back to the middle. A motion
        # that lands between the frame's reading of the pointer and its putting the pointer
        # back in the middle is lost, as a hand's short jerk may be: on a loaded machine that
        # gap is wide, so the hand moves again, as a person's would.
        cx, cy = self.centre(demo, wid)
        for _ in range(3):
            self.move(demo, cx + 40, cy)
            self.assert_held_in_the_middle(demo, wid)
            turned = self.view(demo)
            if turned != still:
                break
        self.assert_other_view(still, turned, "a motion of the captured pointer turned nothing")

        demo.hold("m")
        self.assert_left_where_moved(demo, x + 60, y + 50)
        # The first click takes the pointer; held, it still does not fly the camera forward.
        demo.x("xdotool", "mousedown", "1")
        self.assert_held_in_the_middle(demo, wid)
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        demo.x("xdotool", "mouseup", "1")
        self.assertTrue(demo.wait_frames(2), demo.stderr())
        self.assert_same_view(turned, self.view(demo), "the click that took the pointer flew")
        # The next press is a held left button again: forward.
        demo.x("xdotool", "mousedown", "1")
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        time.sleep(0.2)
        demo.x("xdotool", "mouseup", "1")
        self.assertTrue(demo.wait_frames(2), demo.stderr())
        self.assert_other_view(turned, self.view(demo), "a held left button did not fly")
        self.assert_held_in_the_middle(demo, wid)
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)

    def test_the_pointer_is_held_in_the_middle_of_the_window_where_it_lies(self):
        if harness.under_wine():
            self.skipTest("Wine keeps its windows where it placed them without a window manager")
        demo, wid = self.start()
        demo.x("xdotool", "windowmove", "--sync", str(wid), "500", "400")
        self.assertTrue(wait_until(lambda: demo.geometry(wid)[:2] == (500, 400), timeout=5),
                        demo.geometry(wid))
        self.move(demo, 520, 420)
        self.assertTrue(wait_until(lambda: self.pointer(demo) == (500 + W // 2, 400 + H // 2),
                                   timeout=5), self.pointer(demo))
        # A click there lands in the window itself and flies it as a held left button does.
        still = self.view(demo)
        demo.x("xdotool", "mousedown", "1")
        self.assertTrue(demo.wait_frames(10), demo.stderr())
        time.sleep(0.2)
        demo.x("xdotool", "mouseup", "1")
        self.assert_other_view(still, self.view(demo), "the click did not reach the window")
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
