#!/usr/bin/python3
"""Writes tests/fixtures/dxf/ezdxf_handles.dxf: a DXF file written by ezdxf in which values
read like group codes or markers. Two 3DFACE entities carry the handles 8 and 10, their
layers are named 10 and 8, and TEXT entities whose text is EOF and 3DFACE stand before,
between and after the faces. A reader that takes the file as (code, value) pairs finds
exactly the three faces below; one that compares every line with "8", "10", "3DFACE" or
"EOF" does not.

Run: python3 tools/make_dxf_fixture.py (needs Debian's python3-ezdxf).
"""

import os

import ezdxf

# Fixed creation times and version stamps, so that re-running gives the same files.
ezdxf.options.write_fixed_meta_data_for_testing = True

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fixtures", "dxf", "ezdxf_handles.dxf")

FACES = [  # (handle or None, layer, corners)
    ("8", "10", [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]),
    ("10", "8", [(0, 0, 2), (0, 1, 2), (1, 1, 2), (1, 0, 2)]),
    (None, "0", [(0, 0, 5), (2, 0, 5), (0, 3, 5), (0, 3, 5)]),
]


def main():
    doc = ezdxf.new("R12")  # R12 writes no table handles, so 8 and 10 are free for the faces
    for layer in ("8", "10"):
        doc.layers.add(layer)
    msp = doc.modelspace()
    msp.add_text("EOF", dxfattribs={"insert": (0, -1)})
    msp.add_text("3DFACE", dxfattribs={"insert": (0, -2)})
    for i, (handle, layer, corners) in enumerate(FACES):
        face = msp.add_3dface(corners, dxfattribs={"layer": layer})
        if handle:
            face.dxf.handle = handle
        msp.add_text("EOF" if i % 2 == 0 else "10", dxfattribs={"insert": (i, -3)})
    msp.add_line((0, 0, 0), (8, 10, 0), dxfattribs={"layer": "8"})
    doc.saveas(OUT)

    handles = []
    with open(OUT) as f:
        lines = [line.strip() for line in f]
    for code, value in zip(lines[0::2], lines[1::2]):
        if code == "5":
            handles.append(value)
    assert "8" in handles and "10" in handles, handles
    assert len(handles) == len(set(handles)), "duplicate handles"
    print("wrote", OUT)


if __name__ == "__main__":
    main()
