"""Inputs that must not stall the start, swell the program or hang it on a name, through the
real binary: a JPEG that repeats one empty scan thousands of times, model files and settings
that are a FIFO or a device, textures that each fit the load budget but not all together, and
sizes below 1. Every box is answered in turn; each run must end by itself (or by Escape once
the scene runs) within its time, with its messages on standard error."""

import os
import re
import struct
import time

import harness
from harness import DemoTestCase, WINDOWED_640

import test_broken_inputs as broken

START_QUESTION = "Start FullScreen?: Would You Like To Run In Fullscreen Mode?"


def scan_flood(width, height, components, scans, arithmetic=True):
    """A progressive JPEG whose every scan repeats the first DC scan of all its components with
    no data behind it; each scan walks every block of the picture."""
    def segment(marker, payload):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload
    out = b"\xff\xd8" + segment(0xDB, b"\x00" + bytes([1] * 64))
    frame = struct.pack(">BHHB", 8, height, width, components)
    frame += b"".join(bytes([i + 1, 0x11, 0]) for i in range(components))
    out += segment(0xCA if arithmetic else 0xC2, frame)
    if not arithmetic:
        out += segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    scan = bytes([components]) + b"".join(bytes([i + 1, 0]) for i in range(components))
    return out + segment(0xDA, scan + b"\x00\x00\x00") * scans + b"\xff\xd9"


def declared_rle8(side):
    """An RLE8 bitmap of about 1 KB declaring side x side pixels, its stream ending at once."""
    palette = bytes([128, 96, 64, 0]) + bytes(4 * 255)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, 2, 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + 2, 0, 0, offset) + info + palette + b"\x00\x01"


def declared_jpeg(side):
    """A baseline JPEG header of about 300 bytes declaring side x side in three components,
    with no data: the library makes the picture up."""
    def segment(marker, payload):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload
    frame = struct.pack(">BHHB", 8, side, side, 3) + b"".join(bytes([i + 1, 0x11, 0]) for i in range(3))
    dht = segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00") + \
        segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    scan = b"\x03" + b"".join(bytes([i + 1, 0]) for i in range(3)) + b"\x00\x3f\x00"
    return (b"\xff\xd8" + segment(0xDB, b"\x00" + bytes([1] * 64)) + segment(0xC0, frame) + dht +
            segment(0xDA, scan) + b"\xff\xd9")


def peak_resident_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            found = re.search(r"VmHWM:\s+(\d+) kB", f.read())
        return int(found.group(1)) / 1024 if found else 0
    except OSError:
        return 0


class Bounds(DemoTestCase):
    answer_until_exit = broken.BrokenInputs.answer_until_exit

    def run_demo(self, case, make=None):
        """Runs case (a broken.Case) with make(folder) applied after its files are written;
        returns (seconds to the end, peak resident MiB seen, stderr)."""
        def prepare(folder):
            if case.replaces:
                with open(os.path.join(folder, "data", case.replaces), "wb") as f:
                    f.write(case.content)
            with open(os.path.join(folder, "data", "init.txt"), "wb") as f:
                f.write(case.init_txt)
            if make:
                make(folder)

        # A sanitizer build keeps freed blocks in quarantine, which would count as held.
        asan = ":".join(p for p in (os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0",
                                    "quarantine_size_mb=0") if p)
        demo = self.demo(prepare=prepare, env={"ASAN_OPTIONS": asan})
        start = time.time()
        demo.start()
        peak = 0.0

        def sampled(action):  # the peak so far, read while a box is up or before Escape
            def run(*args, **kwargs):
                nonlocal peak
                peak = max(peak, peak_resident_mib(demo.proc.pid))
                return action(*args, **kwargs)
            return run

        demo.answer_box = sampled(demo.answer_box)
        demo.hold = sampled(demo.hold)
        self.answer_until_exit(demo, case, timeout=60)
        code = demo.wait_exit(timeout=10)
        seconds = time.time() - start
        err = demo.stderr()
        self.assertEqual(code, 0 if case.starts else 1, f"exit code; stderr:\n{err}")
        for sign in broken.CRASH_SIGNS:
            self.assertNotIn(sign, err)
        lines = err.splitlines()
        positions = [lines.index(m) if m in lines else -1 for m in case.messages]
        self.assertNotIn(-1, positions, f"messages missing; stderr:\n{err}")
        self.assertEqual(positions, sorted(positions), f"messages out of order:\n{err}")
        print(f"{case.name}: {seconds:.1f} s to the end, peak {peak:.0f} MiB", flush=True)
        return seconds, peak, err

    def test_jpeg_repeating_one_scan_is_refused(self):
        for name, content in [
                ("arithmetic, 4000 scans", scan_flood(2500, 2500, 3, 4000)),
                ("Huffman, 4000 scans", scan_flood(2500, 2500, 3, 4000, arithmetic=False)),
                ("greyscale, 6000 scans", scan_flood(2500, 2500, 1, 6000))]:
            with self.subTest(name):
                self.run_demo(broken.Case(name, "earth.jpg", content, messages=[broken.picture_failed(
                    "earth.jpg", broken.library_says("Invalid scan script at entry 101"))]))

    def test_names_that_are_no_regular_file_are_refused(self):
        def fifo(name):
            return lambda folder: (os.remove(os.path.join(folder, "data", name)),
                                   os.mkfifo(os.path.join(folder, "data", name)))

        def zero(name):
            return lambda folder: (os.remove(os.path.join(folder, "data", name)),
                                   os.symlink("/dev/zero", os.path.join(folder, "data", name)))

        model_line = broken.model_failed("6kriz.dxf", broken.NOT_REGULAR)
        cases = [
            (broken.Case("model file a FIFO", messages=[model_line]), fifo("6kriz.dxf")),
            (broken.Case("model file /dev/zero", messages=[model_line]), zero("6kriz.dxf")),
            (broken.Case("texture a FIFO", messages=[
                broken.picture_failed("earth.jpg", broken.NOT_REGULAR)]), fifo("earth.jpg")),
            (broken.Case("font /dev/zero", messages=[
                broken.picture_failed("font.bmp", broken.NOT_REGULAR, "BMP")]), zero("font.bmp")),
            # Read as a missing file: the question is asked, and Yes gives fullscreen at the
            # screen's own size (Xvfb has no 800 x 600 mode).
            (broken.Case("settings a FIFO", starts=True, size=(1280, 1024), messages=[
                "data/init.txt: not a regular file", START_QUESTION]),
             fifo("init.txt")),
            (broken.Case("settings /dev/urandom", starts=True, size=(1280, 1024), messages=[
                "data/init.txt: not a regular file", START_QUESTION]),
             lambda folder: (os.remove(os.path.join(folder, "data", "init.txt")),
                             os.symlink("/dev/urandom", os.path.join(folder, "data", "init.txt")))),
        ]
        for case, make in cases:
            with self.subTest(case.name):
                self.run_demo(case, make)

    def test_model_line_that_never_ends_is_refused(self):
        """A model file of 1 GiB whose third line never ends (a sparse file of zero bytes):
        refused once the line passes 4 KiB, without taking its memory."""
        def make(folder):
            path = os.path.join(folder, "data", "6kriz.dxf")
            with open(path, "wb") as f:
                f.write(b"0\nSECTION\n")
            os.truncate(path, 1 << 30)

        case = broken.Case("endless line", messages=[
            broken.model_failed("6kriz.dxf", "line 3 is longer than 4096 bytes.")])
        _, peak, _ = self.run_demo(case, make)
        self.assertLess(peak, 200)

    def test_textures_beyond_one_budget_for_the_scene_are_refused(self):
        """Seven JPEG headers of 6000 x 6000 and two RLE8 bitmaps of 6143 x 6143: each load fits
        the budget alone, together they would take well over a GiB. The fifth scene texture finds
        too little left and is refused."""
        def replace(folder):
            for name in ["podlaha.jpg", "stena.jpg", "strop.jpg", "earth.jpg", "svetlo.jpg",
                         "granit.jpg", "zlato.jpg"]:
                with open(os.path.join(folder, "data", name), "wb") as f:
                    f.write(declared_jpeg(6000))
            for name in ["bedna.bmp", "mramor.bmp"]:
                with open(os.path.join(folder, "data", name), "wb") as f:
                    f.write(declared_rle8(6143))

        _, normal, _ = self.run_demo(broken.Case("normal start", starts=True))
        case = broken.Case("nine large textures", messages=[broken.picture_failed(
            "svetlo.jpg", "the picture needs more memory than loading may take (the JPEG "
            "library says: Insufficient memory (case 0)).")])
        _, peak, _ = self.run_demo(case, replace)
        self.assertLess(peak, normal + 512, "the scene's loading held more than its budget")

    def test_sizes_below_one_give_the_default_window(self):
        demo = self.demo(init_txt="width = -800\nheight = -600\nfullscreen = n\nlanguage = 0\n")
        demo.start()
        wid = demo.find_window()
        self.assertTrue(demo.wait_frames(5), demo.stderr())
        self.assertEqual(demo.geometry(wid)[2:], (800, 600))
        before = demo.files(r"screen\d\d\.raw")
        demo.focus(wid)
        demo.hold("f")
        self.assertEqual(demo.wait_new_file(r"screen\d\d\.raw", before, 800 * 600 * 3),
                         "screen00.raw", demo.stderr())
        demo.hold("Escape")
        self.assertEqual(demo.wait_exit(), 0, demo.stderr())


if __name__ == "__main__":
    harness.main()
