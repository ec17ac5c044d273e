"""Procedural textures of the room and of the model layers, and the earth texture.

Every picture is drawn from a fixed random seed, so re-running gives the same files. Sizes
are powers of two; all pictures are RGB (JPEG files three-component, BMP files 24-bit).
"""

import math
import random

from PIL import Image

EARTH_SOURCE = "/usr/share/xplanet/images/earth.jpg"


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def noise(width, height, cells_x, cells_y, rng, octaves=4):
    """Smooth value noise in [0, 1] as a list of rows: random grids, upsampled and summed."""
    total = [[0.0] * width for _ in range(height)]
    weight_sum = 0.0
    weight = 1.0
    for octave in range(octaves):
        gx, gy = cells_x << octave, cells_y << octave
        grid = Image.frombytes("L", (gx, gy), bytes(rng.randrange(256) for _ in range(gx * gy)))
        layer = grid.resize((width, height), Image.BICUBIC)
        data = layer.load()
        for y in range(height):
            row = total[y]
            for x in range(width):
                row[x] += weight * data[x, y] / 255.0
        weight_sum += weight
        weight *= 0.5
    return [[v / weight_sum for v in row] for row in total]


def picture(width, height, shade):
    """An RGB image whose pixel (x, y), y counted from the top, is shade(x, y)."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            r, g, b = shade(x, y)
            pixels[x, y] = (clamp(r), clamp(g), clamp(b))
    return image


def floor_planks(size=512, seed=11):
    """Wooden floor: eight rows of staggered boards with grain and dark seams."""
    rng = random.Random(seed)
    plank = size // 8
    grain = noise(size, size, 4, 48, rng, octaves=3)  # long streaks along the boards (x)
    fine = noise(size, size, 128, 128, rng, octaves=2)
    boards = []  # per plank row: list of (start x, tint, ring phase)
    for row in range(8):
        x = -rng.randrange(size // 2)
        row_boards = []
        while x < size:
            length = rng.randrange(size // 3, size // 2 + size // 4)
            row_boards.append((x, rng.uniform(0.82, 1.12), rng.uniform(0, 6.3)))
            x += length
        boards.append(row_boards)

    def shade(x, y):
        row = y // plank
        v = y % plank
        start, tint, phase = boards[row][0]
        for board in boards[row]:
            if board[0] <= x:
                start, tint, phase = board
        seam = v < 2 or x - start < 2
        rings = 0.5 + 0.5 * math.sin(phase + 0.35 * v + 5.0 * grain[y][x])
        k = tint * (0.78 + 0.22 * rings) * (0.9 + 0.2 * fine[y][x])
        if seam:
            k *= 0.45
        return 150 * k, 98 * k, 58 * k

    return picture(size, size, shade)


def plaster_wall(size=512, seed=12):
    """Light warm plaster, gently mottled, so that soft shadows read clearly on it."""
    rng = random.Random(seed)
    broad = noise(size, size, 6, 6, rng, octaves=4)
    grain = noise(size, size, 128, 128, rng, octaves=2)

    def shade(x, y):
        k = 0.9 + 0.1 * broad[y][x] + 0.06 * (grain[y][x] - 0.5)
        return 232 * k, 220 * k, 196 * k

    return picture(size, size, shade)


def ceiling_panels(size=512, seed=13):
    """Light acoustic ceiling panels in a 4 x 4 grid with a grey frame and fine perforation."""
    rng = random.Random(seed)
    grain = noise(size, size, 64, 64, rng, octaves=2)
    panel = size // 4
    tints = [rng.uniform(0.96, 1.02) for _ in range(16)]

    def shade(x, y):
        u, v = x % panel, y % panel
        if u < 3 or v < 3 or u >= panel - 3 or v >= panel - 3:
            return 182, 182, 178
        k = tints[(y // panel) * 4 + x // panel] * (0.96 + 0.06 * grain[y][x])
        if u in (3, 4) or v in (3, 4):
            k *= 1.04  # lit bevel
        elif u in (panel - 5, panel - 4) or v in (panel - 5, panel - 4):
            k *= 0.88  # shaded bevel
        elif u % 8 == 4 and v % 8 == 4:
            k *= 0.8  # perforation
        return 238 * k, 238 * k, 232 * k

    return picture(size, size, shade)


def light_marker(size=128):
    """Bright warm-white centre fading radially to pure black at the inscribed circle."""
    half = size / 2.0

    def shade(x, y):
        r = math.hypot(x + 0.5 - half, y + 0.5 - half) / half
        if r >= 1.0:
            return 0, 0, 0
        t = min(1.0, 1.4 * (1.0 - r) ** 2)
        return 255 * t, 246 * t, 218 * t

    return picture(size, size, shade)


def earth(width=512, height=256):
    """The public-domain NASA Blue Marble picture shipped by xplanet-images, resized."""
    return Image.open(EARTH_SOURCE).convert("RGB").resize((width, height), Image.LANCZOS)


def marble(size=128, seed=21):
    """White marble with grey-green veins."""
    rng = random.Random(seed)
    turb = noise(size, size, 4, 4, rng, octaves=4)

    def shade(x, y):
        vein = abs(math.sin(0.045 * (x + 0.6 * y) + 7.0 * turb[y][x]))
        k = 0.62 + 0.38 * vein ** 0.35
        return 236 * k, 238 * k, 232 * k

    return picture(size, size, shade)


def crate(size=128, seed=22):
    """A wooden crate side: four horizontal boards inside a frame, with a diagonal brace."""
    rng = random.Random(seed)
    grain = noise(size, size, 2, 12, rng, octaves=3)
    frame = size // 10

    def wood(x, y, k):
        g = 0.82 + 0.18 * math.sin(0.7 * y + 5.0 * grain[y][x])
        return 196 * k * g, 148 * k * g, 86 * k * g

    def shade(x, y):
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge < 2:
            return 60, 42, 24
        if edge < frame:
            return wood(x, y, 0.85)
        if abs(x - y) < frame // 2 + 1:
            return wood(x, y, 0.95) if abs(x - y) < frame // 2 else (70, 50, 30)
        if (y - frame) % ((size - 2 * frame) // 4) == 0:
            return 70, 50, 30
        return wood(x, y, 1.0)

    return picture(size, size, shade)


def gold(size=128, seed=23):
    """Brushed gold: fine horizontal streaks under a soft diagonal highlight."""
    rng = random.Random(seed)
    streaks = noise(size, size, 2, 64, rng, octaves=3)

    def shade(x, y):
        light = 0.75 + 0.35 * math.cos((x + y) / size * math.pi - 0.8)
        k = light * (0.85 + 0.3 * streaks[y][x])
        return 225 * k, 180 * k, 70 * k

    return picture(size, size, shade)


def granite(size=128, seed=24):
    """Grey granite speckled with dark and pink grains."""
    rng = random.Random(seed)
    base = noise(size, size, 8, 8, rng, octaves=3)
    dark = noise(size, size, 64, 64, rng, octaves=1)
    pink = noise(size, size, 48, 48, rng, octaves=1)

    def shade(x, y):
        k = 0.8 + 0.25 * base[y][x]
        if dark[y][x] > 0.7:
            return 78 * k, 76 * k, 82 * k
        if pink[y][x] > 0.72:
            return 196 * k, 150 * k, 138 * k
        return 168 * k, 168 * k, 170 * k

    return picture(size, size, shade)
