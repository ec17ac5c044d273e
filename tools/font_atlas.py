"""The font atlas: 256 x 256 pixels, 16 x 16 cells of 16 x 16, white glyphs on black.

Cell i lies in column i % 16 and row i // 16, rows counted from the top of the picture.
Set 0 holds the character codes 32..127 in cells 0..95 (DejaVu Sans Mono Bold), set 1 the
same codes in cells 128..223 (DejaVu Serif Condensed Bold). Text advances 11 units per character,
so each glyph is centred in the 11 pixels from its cell's left edge, at most 10 wide, and
kept within 15 of the 16 rows so that neighbouring cells never touch.
"""

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SETS = [  # (first cell, font file, pixel size)
    (0, "DejaVuSansMono-Bold.ttf", 14),
    (128, "DejaVuSerifCondensed-Bold.ttf", 13),
]
CELL = 16
ADVANCE = 11
MAX_WIDTH = 10
MAX_HEIGHT = 15


def glyph(font, char, baseline):
    """The glyph's ink as an 'L' image of at most MAX_WIDTH x CELL pixels, baseline fixed."""
    canvas = Image.new("L", (4 * CELL, CELL), 0)
    ImageDraw.Draw(canvas).text((CELL, baseline), char, font=font, fill=255, anchor="ls")
    box = canvas.getbbox()
    if box is None:
        return None
    left, _, right, _ = box
    ink = canvas.crop((left, 0, right, CELL))
    if ink.width > MAX_WIDTH:  # the few widest letters of the proportional face
        ink = ink.resize((MAX_WIDTH, CELL), Image.LANCZOS)
    return ink


def font_atlas():
    atlas = Image.new("L", (16 * CELL, 16 * CELL), 0)
    for first_cell, file_name, size in SETS:
        font = ImageFont.truetype(FONT_DIR + file_name, size)
        boxes = [font.getbbox(chr(c), anchor="ls") for c in range(33, 127)]
        top = min(b[1] for b in boxes)
        bottom = max(b[3] for b in boxes)
        assert bottom - top <= MAX_HEIGHT, (file_name, size, bottom - top)
        baseline = -top
        for code in range(32, 128):
            cell = first_cell + code - 32
            ink = glyph(font, chr(code), baseline) if 32 < code < 127 else None
            if ink is None:
                continue
            x = (cell % 16) * CELL + (ADVANCE - ink.width) // 2
            y = (cell // 16) * CELL
            atlas.paste(ink, (x, y))
    return Image.merge("RGB", (atlas, atlas, atlas))
