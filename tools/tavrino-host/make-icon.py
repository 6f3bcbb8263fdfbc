#!/usr/bin/env python3
"""make-icon.py PICTURE.bmp ICON.ico: the host program's icon from the
gadget's picture (a 24-bit bitmap), as 32 x 32 and 16 x 16 images of 32 bits
per pixel, opaque, each scaled to its square by taking the nearest pixel."""
import struct
import sys


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{path}: not a bitmap")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        sys.exit(f"{path}: {bits} bits per pixel, compression {compression}; 24 and none expected")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        rows.append([data[start + 3 * x:start + 3 * x + 3] for x in range(width)])
    if height > 0:
        rows.reverse()  # bottom-up on disk; top first here
    return rows


def image(rows, size):
    height, width = len(rows), len(rows[0])
    pixels = bytearray()
    for y in reversed(range(size)):  # an icon's image is stored bottom-up too
        source = rows[y * height // size]
        for x in range(size):
            pixels += source[x * width // size] + b"\xff"
    mask = bytes(((size + 31) // 32) * 4 * size)  # all opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main():
    rows = read_bmp(sys.argv[1])
    images = [image(rows, size) for size in (32, 16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as f:
        f.write(out + b"".join(images))


main()
