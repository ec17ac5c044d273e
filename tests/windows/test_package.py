#!/usr/bin/env python3
"""The Windows zip as a user unpacks it: the program, stripped, its data and a README.txt
with Windows line ends that says how to start and steer it.

    test_package.py build-windows/varonel-windows.zip
"""
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class WindowsPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.zip = zipfile.ZipFile(ZIP)
        cls.names = set(cls.zip.namelist())

    def test_holds_the_program_the_readme_and_every_data_file(self):
        expected = {"varonel/varonel.exe", "varonel/README.txt"}
        for folder, _, files in os.walk(os.path.join(ROOT, "data")):
            for name in files:
                relative = os.path.relpath(os.path.join(folder, name), ROOT)
                expected.add("varonel/" + relative.replace(os.sep, "/"))
        files = {n for n in self.names if not n.endswith("/")}
        self.assertEqual(files, expected)

    def test_readme_has_windows_line_ends_and_names_the_start_and_the_keys(self):
        text = self.zip.read("varonel/README.txt")
        lines = text.split(b"\n")
        self.assertEqual(lines[-1], b"", "ends with a line end")
        bare = [i + 1 for i, line in enumerate(lines[:-1]) if not line.endswith(b"\r")]
        self.assertEqual(bare, [], "lines without CR LF")
        self.assertNotIn(b"\r\r", text)
        words = text.decode("ascii")
        for needed in ("varonel.exe", "data\\", "init.txt", "Escape", "screen00", "F1"):
            self.assertIn(needed, words)

    def test_the_program_is_stripped(self):
        with tempfile.TemporaryDirectory() as scratch:
            exe = self.zip.extract("varonel/varonel.exe", scratch)
            headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-h", exe], check=True,
                                     capture_output=True, text=True).stdout
            self.assertIn(".text", headers)
            self.assertNotIn(".debug", headers)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ZIP = sys.argv.pop(1)
    unittest.main(verbosity=2)
