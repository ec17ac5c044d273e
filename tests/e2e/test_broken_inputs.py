"""Broken data files through the real binary: bad bitmaps as the font, bad JPEGs as the earth
texture, malformed DXF files as the cross, malformed settings files. Each run must show its
messages (every box is also written to standard error as "caption: text"), let every box be
answered in turn, and end within its time: never a crash, a sanitizer report or a hang. A run
whose scene starts ends with Escape and exit code 0; one that ends by a failure, with 1.

A file that cannot be used is told in exactly one box that names it, in the language of the
settings: the cases with Slovak texts run once in English and once in Slovak, and each run
shows as many boxes as it expects lines."""

import os
import time
from dataclasses import dataclass, field

import harness
from harness import DemoTestCase, WINDOWED_640

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")

CRASH_SIGNS = ("Segmentation", "AddressSanitizer", "LeakSanitizer", "runtime error:",
               "Aborted", "core dumped", "terminate called", "double free")


# What the boxes of a file that cannot be used say.
NO_SUCH_FILE = "the file cannot be opened (No such file or directory)."
NOT_REGULAR = "it is not a regular file."
NOT_REGULAR_SK = "Nie je to obyčajný súbor."
TOO_LARGE = "the picture needs more memory than loading may take."
TOO_LARGE_SK = "Out of memory."


def library_says(text):
    return f"it cannot be decoded as a JPEG picture (the JPEG library says: {text})."


def picture_failed(name, why, kind="JPEG"):
    """The one English box for data/<name>: the file, why, what to do."""
    return (f"Picture not loaded: data/{name}: {why} Put a readable {kind} image there, "
            "or copy data/ again from the program's package.")


def picture_failed_sk(name, reason=""):
    """The one Slovak box for data/<name>, captioned with the file: the headline and the
    reader's reason, if it gives one."""
    return f"data/{name}: Chyba načítania obrázka." + (f" {reason}" if reason else "")


def model_failed(name, why):
    return (f"Model not loaded: data/{name}: {why} Put a readable DXF model there, "
            "or copy data/ again from the program's package.")


def model_failed_sk(name, text, caption="Chyba"):
    return f"{caption}: data/{name}: {text}"


def last_line(content):
    """The number of the last line of a file's bytes, where a file cut off ends."""
    return content.count(b"\n") + (0 if content.endswith(b"\n") else 1)


@dataclass
class Case:
    name: str
    replaces: str = ""       # file under data/ that content replaces ("" for none)
    content: bytes = b""     # None: the file is removed
    init_txt: bytes = WINDOWED_640.encode()
    messages: list = field(default_factory=list)  # stderr lines of the boxes, in order
    slovak: list = None      # the same in Slovak, when the case is run in both languages
    starts: bool = False     # the scene runs (then Escape ends it)
    size: tuple = None       # the window's client size, when the case is about it

    def in_slovak(self):
        """The case with the settings' language set to Slovak."""
        init_txt = self.init_txt.replace(b"language = 0", b"language = 1")
        assert init_txt != self.init_txt, "the case's settings name no language"
        return Case(f"{self.name} (Slovak)", self.replaces, self.content, init_txt,
                    self.slovak, None, self.starts, self.size)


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
         messages=[picture_failed("font.bmp", "it is not a BMP picture (its header is of no "
                                  "kind the program knows).", "BMP")],
         slovak=[picture_failed_sk("font.bmp", "Unknown DIB file format.")]),
    Case("short file", "font.bmp", fixture("bmp", "suite", "b", "shortfile.bmp"),
         messages=[picture_failed("font.bmp", "the picture is damaged, or it is a kind of BMP "
                                  "the program cannot read.", "BMP")],
         slovak=[picture_failed_sk("font.bmp", "Image file conversion error.")]),
    Case("3000000 x 2000000 declared", "font.bmp", fixture("bmp", "suite", "b", "reallybig.bmp"),
         messages=[picture_failed("font.bmp", TOO_LARGE, "BMP")],
         slovak=[picture_failed_sk("font.bmp", TOO_LARGE_SK)]),
    # The Slovak texts give no reason for a missing bitmap.
    Case("missing", "font.bmp", None, messages=[picture_failed("font.bmp", NO_SUCH_FILE, "BMP")],
         slovak=[picture_failed_sk("font.bmp")]),
    Case("bad RLE runs", "font.bmp", fixture("bmp", "suite", "b", "badrle.bmp"), starts=True),
    Case("palette index past the palette", "font.bmp",
         fixture("bmp", "suite", "b", "pal8badindex.bmp"), starts=True),
]

def library_case(name, content, text):
    """A JPEG the library refuses with text, as the earth texture."""
    return Case(name, "earth.jpg", content, messages=[picture_failed("earth.jpg", library_says(text))],
                slovak=[picture_failed_sk("earth.jpg", text)])


JPEG_CASES = [
    Case("missing", "earth.jpg", None, messages=[picture_failed("earth.jpg", NO_SUCH_FILE)],
         slovak=[picture_failed_sk("earth.jpg", "Unable to load JPG File!")]),
    library_case("12-bit samples", fixture("jpeg", "testorig12.jpg"),
                 "Unsupported JPEG data precision 12"),
    library_case("a text file", b"This is not a picture.\n",
                 "Not a JPEG file: starts with 0x54 0x68"),
    library_case("empty", b"", "Empty input file"),
    # The library warns and fills the missing rows; the scene runs.
    Case("cut off after 3000 bytes", "earth.jpg", data_file("earth.jpg")[:3000], starts=True),
    Case("65500 x 65500 declared", "earth.jpg", fixture("fuzz", "jpeg", "huge_dimensions.jpg"),
         messages=[picture_failed("earth.jpg", "the picture needs more memory than loading may "
                                  "take (the JPEG library says: Insufficient memory (case 0)).")],
         slovak=[picture_failed_sk("earth.jpg", "Insufficient memory (case 0)")]),
]

EARLY_END_SK = model_failed_sk("6kriz.dxf", "Predcasny koniec suboru.")


def ends_early(content):
    return model_failed("6kriz.dxf", f"the file ends too early, after line {last_line(content)}.")


DXF_CASES = [
    Case("missing", "6kriz.dxf", None, messages=[model_failed("6kriz.dxf", NO_SUCH_FILE)],
         slovak=[model_failed_sk("6kriz.dxf", "Súbor sa nedá otvoriť (No such file or directory).")]),
    Case("empty", "6kriz.dxf", b"", messages=[model_failed("6kriz.dxf", "the file is empty.")],
         slovak=[EARLY_END_SK]),
    Case("cut off inside a face", "6kriz.dxf", fixture("dxf", "truncated.dxf"),
         messages=[ends_early(fixture("dxf", "truncated.dxf"))], slovak=[EARLY_END_SK]),
    Case("wrong header", "6kriz.dxf", fixture("dxf", "not_section.dxf"),
         messages=[model_failed("6kriz.dxf", "it does not begin as a DXF file does (a line 0, "
                                "then SECTION).")],
         slovak=[model_failed_sk("6kriz.dxf", "Chybny zaciatok suboru")]),
    # The faces read so far keep their layer, whose texture is then missing: a box of its own.
    Case("no EOF", "6kriz.dxf", fixture("dxf", "no_eof.dxf"),
         messages=[ends_early(fixture("dxf", "no_eof.dxf")),
                   picture_failed("wall.bmp", NO_SUCH_FILE, "BMP")],
         slovak=[EARLY_END_SK, picture_failed_sk("wall.bmp")]),
    Case("151 layers", "6kriz.dxf", dxf_with_layers(151),
         messages=[model_failed("6kriz.dxf", "it has more than 150 layers.")],
         slovak=[model_failed_sk("6kriz.dxf", "Nie je miesto pre dalsie levely", "ERROR")]),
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
            for run in [case] + ([case.in_slovak()] if case.slovak else []):
                with self.subTest(run.name):
                    self.run_case(run)

    def run_case(self, case):
        def prepare(folder):
            if case.replaces:
                path = os.path.join(folder, "data", case.replaces)
                if case.content is None:
                    os.remove(path)
                else:
                    with open(path, "wb") as f:
                        f.write(case.content)
            with open(os.path.join(folder, "data", "init.txt"), "wb") as f:
                f.write(case.init_txt)

        demo = harness.Demo(self.xvfb, prepare=prepare, count_frames=True).start()
        try:
            size, boxes = self.answer_until_exit(demo, case)
            code = demo.wait_exit(timeout=10)
            err = demo.stderr()
            self.assertEqual(code, 0 if case.starts else 1, f"exit code; stderr:\n{err}")
            self.assertEqual(boxes, len(case.messages), f"one box per line; stderr:\n{err}")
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
        client size seen and how many boxes were answered. A program still running at the
        deadline fails the case."""
        deadline = time.time() + timeout
        size = None
        answered = 0
        while demo.proc.poll() is None:
            self.assertLess(time.time(), deadline, f"no exit; stderr:\n{demo.stderr()}")
            windows = [(w, t) for w, t in demo.top_windows() if t and demo.is_viewable(w)]
            boxes = [t for _, t in windows if t != "Varonel"]
            if boxes:
                if demo.answer_box(boxes[0], timeout=2):
                    answered += 1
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
        return size, answered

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
