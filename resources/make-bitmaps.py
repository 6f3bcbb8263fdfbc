#!/usr/bin/env python3
"""Writes the two bitmaps of the strip: Strip.bmp (resource 208, the 16 row
colours of the ticker's background) and Gadget.bmp (resource 206, the
gadget's picture for the host: a piece of the strip with moving text under
a feed sign). Both are 24 bits per pixel; run it again after a change."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Top to bottom, as RGB.
STRIP_ROWS = [0x525152, 0x292C29, 0x000400, 0x424542, 0x424142, 0x424142, 0x000000, 0x181818,
              0x101010, 0x101010, 0x101010, 0x101010, 0x101010, 0x000000, 0x292829, 0x424142]
ORANGE = 0xFF8000


def write_bmp(path, rows):
    """rows: top to bottom, each a list of 0xRRGGBB."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for rgb in row:
            line += bytes((rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16))
        line += bytes(stride - len(line))
        pixels += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + pixels)


# A 3 x 5 letter shape for each character of the picture's text.
GLYPHS = {
    'T': ['###', '.#.', '.#.', '.#.', '.#.'],
    'a': ['...', '##.', '..#', '###', '###'],
    'v': ['...', '#.#', '#.#', '#.#', '.#.'],
    'r': ['...', '#.#', '##.', '#..', '#..'],
    'i': ['.#.', '...', '.#.', '.#.', '.#.'],
    'n': ['...', '##.', '#.#', '#.#', '#.#'],
    'o': ['...', '.#.', '#.#', '#.#', '.#.'],
}


def gadget():
    width, height = 34, 33
    background = 0xF4F4F4
    image = [[background] * width for _ in range(height)]
    # The feed sign: an orange rounded square with a dot and two arcs.
    left, top, size = 21, 1, 11
    for y in range(size):
        for x in range(size):
            corner = (x in (0, size - 1)) and (y in (0, size - 1))
            if not corner:
                image[top + y][left + x] = ORANGE
    white = 0xFFFFFF
    cx, cy = left + 2, top + size - 3
    for y in range(size):
        for x in range(size):
            px, py = left + x, top + y
            d2 = (px - cx) ** 2 + (py - cy) ** 2
            if d2 <= 2 or 12 <= d2 <= 20 or 36 <= d2 <= 48:
                if 0 < x < size - 1 and 0 < y < size - 1:
                    image[py][px] = white
    # The strip, 16 rows, with a dark frame around it.
    strip_top = 14
    for y in range(16):
        for x in range(1, width - 1):
            image[strip_top + y][x] = STRIP_ROWS[y]
    for x in range(width):
        image[strip_top - 1][x] = 0x303030
        image[strip_top + 16][x] = 0x303030
    for y in range(strip_top - 1, strip_top + 17):
        image[y][0] = image[y][width - 1] = 0x303030
    # The text scrolling along the strip.
    x = 3
    for character in 'Tavrino':
        shape = GLYPHS[character]
        for gy, line in enumerate(shape):
            for gx, mark in enumerate(line):
                px, py = x + gx, strip_top + 5 + gy
                if mark == '#' and px < width - 1:
                    image[py][px] = ORANGE
        x += 4
    # A shelf under the strip, as the sidebar shows it.
    for y in range(strip_top + 18, height):
        for x in range(2, width - 2):
            image[y][x] = 0xDADADA if y < height - 1 else 0xC4C4C4
    return image


write_bmp(os.path.join(HERE, 'Strip.bmp'), [[rgb] * 4 for rgb in STRIP_ROWS])
write_bmp(os.path.join(HERE, 'Gadget.bmp'), gadget())
