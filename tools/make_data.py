#!/usr/bin/python3
"""Writes the whole data/ directory of the program: settings, textures, font and models.

Run from anywhere: python3 tools/make_data.py [output folder, default data/ of this tree].
Needs Debian's python3-ezdxf, python3-pil, fonts-dejavu and xplanet-images.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import font_atlas  # noqa: E402
import models  # noqa: E402
import textures  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SETTINGS = """\
/ Varonel settings: one  key = value  per line. A '/' starts a comment to the end of the
/ line, spaces are ignored, and keys may be written in any case. Lines past 99 characters
/ are read in pieces, so keep every line shorter.
/
/ width, height: the size of the window's inside, or of the display mode in fullscreen;
/ also the size of screenshots. 0 means the default (800 x 600).
width = 800
height = 600
/ colorbit: colour depth in bits per pixel, 16 or 32, of the picture and the fullscreen mode.
colorbit = 32
/ fullscreen: y (or a, ano) = fullscreen, n = a window, m = ask at every start.
fullscreen = n
/ language: 0 = English, 1 = Slovak (slovensky).
language = 0
"""

JPEG_TEXTURES = {
    "podlaha.jpg": textures.floor_planks,
    "stena.jpg": textures.plaster_wall,
    "strop.jpg": textures.ceiling_panels,
    "earth.jpg": textures.earth,
    "svetlo.jpg": textures.light_marker,
    "zlato.jpg": textures.gold,
    "granit.jpg": textures.granite,
}
BMP_TEXTURES = {
    "mramor.bmp": textures.marble,
    "bedna.bmp": textures.crate,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "data")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "init.txt"), "w", newline="\n") as f:
        f.write(SETTINGS)
    for name, make in JPEG_TEXTURES.items():
        make().save(os.path.join(out, name), quality=92, subsampling=0)
    for name, make in BMP_TEXTURES.items():
        make().save(os.path.join(out, name))
    font_atlas.font_atlas().save(os.path.join(out, "font.bmp"))
    models.write_models(out)
    print("wrote", out)


if __name__ == "__main__":
    main()
