"""A strict decoder for the PNGs the checks compare: 8-bit RGB or RGBA, not
interlaced. It knows nothing of the program, so it can judge the program's files."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {2: 3, 6: 4}


class Image:
    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def pixel(self, x, y):
        at = 4 * (y * self.width + x)
        return self.rgba[at:at + 4]


def chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("no PNG signature")
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 4:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(body) != crc:
            raise ValueError(f"bad CRC in {kind!r}")
        yield kind, body[4:]
        at += 12 + length
        if kind == b"IEND":
            if at != len(data):
                raise ValueError(f"{len(data) - at} bytes after IEND")
            return
    raise ValueError("no IEND")


def paeth(left, up, upper_left):
    estimate = left + up - upper_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - upper_left))
    return (left, up, upper_left)[distances.index(min(distances))]


def unfilter(kind, row, previous, step):
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - step] if i >= step else 0
        up = previous[i]
        upper_left = previous[i - step] if i >= step else 0
        predictor = (0, left, up, (left + up) // 2, paeth(left, up, upper_left))[kind]
        out[i] = (out[i] + predictor) & 0xFF
    return out


def decode(data):
    header, compressed = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise ValueError(f"unsupported header {header}")
    step = CHANNELS[colour]
    raw = zlib.decompress(compressed)
    stride = width * step
    if len(raw) != height * (stride + 1):
        raise ValueError("image data of the wrong size")
    rgba = bytearray()
    previous = bytes(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        previous = unfilter(line[0], line[1:], previous, step)
        for x in range(width):
            value = previous[x * step:(x + 1) * step]
            rgba += value if step == 4 else value + b"\xff"
    return Image(width, height, bytes(rgba)), header
