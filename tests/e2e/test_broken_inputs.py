"""Broken data files through the real binary: bad bitmaps as the font, bad JPEGs as the earth
texture, malformed DXF files as the cross, malformed settings files. Each run must show its
messages (every box is also written to standard error as "caption: text"), let every box be
answered in turn, and end within its time: never a crash, a sanitizer report or a hang. A run
whose scene starts ends with Escape and exit code 0; one that ends by a failure, with 1."""

import os
import time
from dataclasses import dataclass, field

import harness
from harness import DemoTestCase, WINDOWED_640

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")

CRASH_SIGNS = ("Segmentation", "AddressSanitizer", "LeakSanitizer", "runtime error:",
               "Aborted", "core dumped", "terminate called", "double free")

SCENE_FAILED = "ERROR: Chyba pri vytvarani sceny."
EARLY_END = "Chyba: Predcasny koniec suboru."


def texture_failed(name, reader_line):
    return [reader_line, f"data/{name}: Chyba načítania obrázka.", SCENE_FAILED]


@dataclass
class Case:
    name: str
    replaces: str = ""       # file under data/ that content replaces ("" for none)
    content: bytes = b""
    init_txt: bytes = WINDOWED_640.encode()
    messages: list = field(default_factory=list)  # stderr lines of the boxes, in order
    starts: bool = False     # the scene runs (then Escape ends it)
    size: tuple = None       # the window's client size, when the case is about it


def fixture(*parts):
    with open(os.path.join(FIXTURES, *parts), "rb") as f:
        return f.read()


def data_file(name):
    with open(os.path.join(ROOT, "data", name), "rb") as f:
        return f.read()


def junk(count, seed=9):
    """Deterministic bytes of every value, the same on every Python."""
    out = bytearray()
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(seed >> 16 & 0xFF)
    return bytes(out)


def dxf_with_layers(count):
    """One unit square per layer, each on a layer of its own."""
    lines = ["0", "SECTION", "2", "ENTITIES"]
    for i in range(count):
        lines += ["0", "3DFACE", "8", f"L{i}"]
        for c, (x, y) in enumerate([(0, 0), (1, 0), (1, 1), (0, 1)]):
            lines += [str(10 + c), str(x), str(20 + c), str(y), str(30 + c), "0"]
    lines += ["0", "ENDSEC", "0", "EOF"]
    return ("\n".join(lines) + "\n").encode()


BMP_CASES = [
    Case("bad header size", "font.bmp", fixture("bmp", "suite", "b", "badheadersize.bmp"),
         messages=texture_failed("font.bmp", "Error: Unknown DIB file format.")),
    Case("short file", "font.bmp", fixture("bmp", "suite", "b", "shortfile.bmp"),
         messages=texture_failed("font.bmp", "Error: Image file conversion error.")),
    Case("3000000 x 2000000 declared", "font.bmp", fixture("bmp", "suite", "b", "reallybig.bmp"),
         messages=texture_failed("font.bmp", "Error: Out of memory.")),
    Case("bad RLE runs", "font.bmp", fixture("bmp", "suite", "b", "badrle.bmp"), starts=True),
    Case("palette index past the palette", "font.bmp",
         fixture("bmp", "suite", "b", "pal8badindex.bmp"), starts=True),
]

JPEG_CASES = [
    Case("12-bit samples", "earth.jpg", fixture("jpeg", "testorig12.jpg"),
         messages=texture_failed("earth.jpg", "Error: Unsupported JPEG data precision 12")),
    Case("a text file", "earth.jpg", b"This is not a picture.\n",
         messages=texture_failed("earth.jpg", "Error: Not a JPEG file: starts with 0x54 0x68")),
    Case("empty", "earth.jpg", b"",
         messages=texture_failed("earth.jpg", "Error: Empty input file")),
    # The library warns and fills the missing rows; the scene runs.
    Case("cut off after 3000 bytes", "earth.jpg", data_file("earth.jpg")[:3000], starts=True),
    Case("65500 x 65500 declared", "earth.jpg", fixture("fuzz", "jpeg", "huge_dimensions.jpg"),
         messages=texture_failed("earth.jpg", "Error: Insufficient memory (case 0)")),
]

DXF_CASES = [
    Case("empty", "6kriz.dxf", b"", messages=[EARLY_END, SCENE_FAILED]),
    Case("cut off inside a face", "6kriz.dxf", fixture("dxf", "truncated.dxf"),
         messages=[EARLY_END, SCENE_FAILED]),
    Case("wrong header", "6kriz.dxf", fixture("dxf", "not_section.dxf"),
         messages=["Chyba: Chybny zaciatok suboru", SCENE_FAILED]),
    # The faces read so far keep their layer, whose texture is then missing.
    Case("no EOF", "6kriz.dxf", fixture("dxf", "no_eof.dxf"),
         messages=[EARLY_END, "data/wall.bmp: Chyba načítania obrázka.", SCENE_FAILED]),
    Case("151 layers", "6kriz.dxf", dxf_with_layers(151),
         messages=["ERROR: Nie je miesto pre dalsie levely", SCENE_FAILED]),
]

SETTINGS_CASES = [
    # No "fullscreen = n" in it, so the program asks for the fullscreen mode; Yes gives the
    # screen's own, the only one Xvfb has, without a word.
    Case("binary junk", init_txt=junk(3000), starts=True, size=(1280, 1024)),
    # Lines past 99 characters are read in pieces: the piece after a 99-character comment
    # sets the width.
    Case("very long lines",
         init_txt=b"x" * 400 + b"=1\n/" + b"c" * 98 + b"width=640\nheight = 480\nfullscreen=n\n",
         starts=True, size=(640, 480)),
    # Held at the int range, then at the window's bound (8192 by 8192, or the screen's).
    Case("huge numbers", init_txt=b"width = 99999999999999\nheight = 99999999999\nfullscreen = n\n",
         starts=True),
    Case("negative sizes", init_txt=b"width = -640\nheight = -480\ncolorbit = -5\nfullscreen = n\n",
         starts=True),
]


class BrokenInputs(DemoTestCase):
    def run_cases(self, cases):
        for case in cases:
            with self.subTest(case.name):
                self.run_case(case)

    def run_case(self, case):
        def prepare(folder):
            if case.replaces:
                with open(os.path.join(folder, "data", case.replaces), "wb") as f:
                    f.write(case.content)
            with open(os.path.join(folder, "data", "init.txt"), "wb") as f:
                f.write(case.init_txt)

        demo = harness.Demo(self.xvfb, prepare=prepare, count_frames=True).start()
        try:
            size = self.answer_until_exit(demo, case)
            code = demo.wait_exit(timeout=10)
            err = demo.stderr()
            self.assertEqual(code, 0 if case.starts else 1, f"exit code; stderr:\n{err}")
            for sign in CRASH_SIGNS:
                self.assertNotIn(sign, err)
            lines = err.splitlines()
            positions = [lines.index(m) if m in lines else -1 for m in case.messages]
            self.assertNotIn(-1, positions, f"messages missing; stderr:\n{err}")
            self.assertEqual(positions, sorted(positions), f"messages out of order:\n{err}")
            for m in set(case.messages):
                self.assertEqual(lines.count(m), case.messages.count(m), f"{m!r} repeated:\n{err}")
            if case.size:
                self.assertEqual(size, case.size)
        finally:
            demo.cleanup()

    def answer_until_exit(self, demo, case, timeout=40):
        """Answers each message box with Return (OK, or Yes) as it comes; once the scene runs
        and every expected message has been shown, ends it with Escape. Returns the window's
        client size seen. A program still running at the deadline fails the case."""
        deadline = time.time() + timeout
        size = None
        while demo.proc.poll() is None:
            self.assertLess(time.time(), deadline, f"no exit; stderr:\n{demo.stderr()}")
            windows = [(w, t) for w, t in demo.top_windows() if t and demo.is_viewable(w)]
            boxes = [t for _, t in windows if t != "Varonel"]
            if boxes:
                demo.answer_box(boxes[0], timeout=2)
                continue
            main = [w for w, t in windows if t == "Varonel"]
            shown = all(m in demo.stderr() for m in case.messages)
            if main and case.starts and shown:
                # The scene has loaded once it draws frames.
                if not demo.wait_frames(5) or demo.proc.poll() is not None:
                    break
                size = demo.geometry(main[0])[2:]
                demo.focus(main[0])
                demo.hold("Escape")
                demo.wait_exit(timeout=5)
                continue
            time.sleep(0.1)
        return size

    def test_bitmaps_as_the_font(self):
        self.run_cases(BMP_CASES)

    def test_jpegs_as_the_earth_texture(self):
        self.run_cases(JPEG_CASES)

    def test_dxf_files_as_the_cross(self):
        self.run_cases(DXF_CASES)

    def test_settings_files(self):
        self.run_cases(SETTINGS_CASES)


if __name__ == "__main__":
    harness.main()
