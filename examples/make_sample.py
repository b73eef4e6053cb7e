#!/usr/bin/env python3
"""Draws the sample input, examples/blinded.png: 240 x 160 pixels of colour
with a fully transparent disc and a half-transparent band, so that the
placement, the white border and the carried-over alpha all show in blah.png."""

import math
import struct
import zlib
from pathlib import Path

WIDTH, HEIGHT = 240, 160


def pixel(x, y):
    red = 255 * x // (WIDTH - 1)
    green = 255 * y // (HEIGHT - 1)
    blue = int(127 + 127 * math.sin(x / 17.0) * math.cos(y / 13.0))
    alpha = 255
    if math.hypot(x - 170, y - 80) < 40:
        alpha = 0
    elif 20 <= y < 50:
        alpha = 128
    return bytes((red, green, blue, alpha))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main():
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(WIDTH)) for y in range(HEIGHT))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
           + chunk(b"IEND", b""))
    Path(__file__).with_name("blinded.png").write_bytes(png)


if __name__ == "__main__":
    main()
