#!/usr/bin/env python3
"""Writes platform/Varonel.ico, the Windows program's icon (resource 103): the picture the SDL
backend draws for its window (a lit sphere casting a soft shadow on a floor), 32 x 32, once in
16 colours and once in 256. Plain Python, no imaging library."""
import os
import struct

SIZE = 32


def pixel(x, y):
    fx, fy = x + 0.5, y + 0.5
    ball = (fx - 14) ** 2 + (fy - 12) ** 2
    shadow = (fx - 19) ** 2 / 2.2 + (fy - 26) ** 2 * 2.5
    r, g, b = 40, 36, 60  # wall
    if y >= 22:
        r, g, b = 120, 80, 50  # floor
    if y >= 22 and shadow < 40:
        k = 0.35 + 0.65 * shadow / 40
        r, g, b = int(r * k), int(g * k), int(b * k)
    if ball < 81:
        light = 1 - ((fx - 11) ** 2 + (fy - 9) ** 2) / 160
        light = max(light, 0.15)
        r, g, b = int(90 * light), int(150 * light), int(255 * light)
    return r, g, b


# The 16 colours of the standard Windows palette.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def image(bits):
    picture = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    if bits == 4:
        palette = VGA
    else:
        colours = sorted({c for row in picture for c in row})
        if len(colours) > 256:  # a 6 x 6 x 6 cube and greys
            colours = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6)
                       for b in range(6)] + [(i * 10, i * 10, i * 10) for i in range(1, 26)]
        palette = colours + [(0, 0, 0)] * (256 - len(colours))
    index = {}
    rows = []
    for row in reversed(picture):  # bottom row first
        indices = []
        for c in row:
            if c not in index:
                index[c] = nearest(palette, c)
            indices.append(index[c])
        if bits == 4:
            rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2)))
        else:
            rows.append(bytes(indices))
    colour_data = b"".join(rows)
    mask = bytes(SIZE // 8) * SIZE  # all opaque; rows of 32 bits are already 4-byte aligned
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, bits, 0,
                         len(colour_data) + len(mask), 0, 0, len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + colour_data + mask, len(palette)


def main():
    images = [image(4), image(8)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for data, colours in images:
        bits = 4 if colours == 16 else 8
        out += struct.pack("<BBBBHHII", SIZE, SIZE, colours % 256, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for data, _ in images)
    path = os.path.join(os.path.dirname(__file__), "..", "platform", "Varonel.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
