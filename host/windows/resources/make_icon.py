#!/usr/bin/env python3
"""Draws the program's icon and writes app_icon.ico (16, 24, 32, 48, 64 and 256 pixels).

The picture: an open book in white on a rounded square of the accent orange #FF9825. Pure
Python (struct and zlib only); the result is committed, so builds never run this.

    python3 host/windows/resources/make_icon.py
"""
import os
import struct
import zlib

ORANGE = (0xFF, 0x98, 0x25)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # supersampling per axis


def inside_rounded_square(x, y):
    # Unit square 0..1 with corners of radius 0.2.
    r = 0.2
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x <= 1 and 0 <= y <= 1


def inside_polygon(x, y, points):
    inside = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            if x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                inside = not inside
    return inside


# The two pages of an open book, meeting at the spine, seen slightly from above.
LEFT_PAGE = [(0.18, 0.30), (0.47, 0.36), (0.47, 0.78), (0.18, 0.72)]
RIGHT_PAGE = [(0.53, 0.36), (0.82, 0.30), (0.82, 0.72), (0.53, 0.78)]


def pixel(px, py, size):
    colour_sum = [0, 0, 0]
    alpha_sum = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if not inside_rounded_square(x, y):
                continue
            book = inside_polygon(x, y, LEFT_PAGE) or inside_polygon(x, y, RIGHT_PAGE)
            colour = WHITE if book else ORANGE
            for i in range(3):
                colour_sum[i] += colour[i]
            alpha_sum += 1
    if alpha_sum == 0:
        return (0, 0, 0, 0)
    alpha = round(255 * alpha_sum / SAMPLES ** 2)
    return tuple(round(c / alpha_sum) for c in colour_sum) + (alpha,)


def render(size):
    return [[pixel(x, y, size) for x in range(size)] for y in range(size)]


def png(rows, size):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def bmp(rows, size):
    # 32-bit BGRA, bottom-up, height doubled for the (empty) AND mask as ICO expects.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + b"\0" * (mask_row * size)


def main():
    sizes = [16, 24, 32, 48, 64, 256]
    images = []
    for size in sizes:
        rows = render(size)
        images.append((size, png(rows, size) if size >= 256 else bmp(rows, size)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app_icon.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
