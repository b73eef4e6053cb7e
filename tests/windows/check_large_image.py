#!/usr/bin/env python3
"""Runs the Windows program from its zip on an image whose canvas no 32-bit
process can hold: 12000 x 12000 pixels in, a 24000 x 24000 canvas of 2.3 GB
out, with the writer's copy of its rows beside it. The 64-bit program must
compose it as the Linux program does; the 32-bit one must end with the report
line of memory that ran out. Either needs the memory of a 64-bit run free on
this machine, so that only a 32-bit process's addresses can be what runs out;
a machine without it fails the check, naming what is missing."""

import argparse
import fcntl
import itertools
import os
import struct
import sys
import tempfile
import zipfile
import zlib
from pathlib import Path

from png_pixels import chunks
from wine_run import report_stderr, run, wine_run

INPUT, OUTPUT = "blinded.png", "blah.png"
SIDE, SCALE = 12000, 2
CANVAS_BYTES = 4 * (SCALE * SIDE) ** 2
# The canvas, the writer's copy of it and the decoded input, with room for the rest.
NEEDED_BYTES = 2 * CANVAS_BYTES + 4 * SIDE * SIDE + (1 << 30)
OUT_OF_MEMORY = b"Error: Out of memory\r\n"
# The rows repeat a tile of a prime number of pixels, each row's shifted by one
# more pixel: neither a shift of a few pixels or rows nor one of a power of
# two leaves the image the same, and the file compresses to under 5 MB, as
# every row repeats within deflate's window.
TILE = 251
BLOCK = 1 << 24


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def tile_pixels():
    """TILE pixels, varying in every channel, alpha from clear to opaque."""
    pixels = bytearray()
    for x in range(TILE):
        alpha = 0 if x < 31 else 255 if x > 200 else x
        pixels += bytes((x, 255 - x, (7 * x) % 256, alpha))
    return bytes(pixels)


def write_input(path):
    """The SIDE x SIDE RGBA input, made a row at a time."""
    tile = tile_pixels()
    repeated = tile * (SIDE // TILE + 2)
    compressor = zlib.compressobj(1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)))
        for y in range(SIDE):
            shift = 4 * (y % TILE)
            data = compressor.compress(b"\0" + repeated[shift:shift + 4 * SIDE])
            if data:
                out.write(chunk(b"IDAT", data))
        out.write(chunk(b"IDAT", compressor.flush()) + chunk(b"IEND", b""))


def image_data(data):
    """The image's IHDR first, then its image data decompressed, in blocks of
    BLOCK bytes (the last may be shorter): the rows with their filter bytes, as
    libpng wrote them."""
    decompressor, pending = zlib.decompressobj(), b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            yield body
        elif kind == b"IDAT":
            pending += decompressor.decompress(body)
            while len(pending) >= BLOCK:
                yield pending[:BLOCK]
                pending = pending[BLOCK:]
    if not decompressor.eof:
        raise ValueError("the image data ends early")
    if pending:
        yield pending


def difference(produced, reference):
    """Where the two files' images first differ, or None: their headers, which
    must be the canvas's; then the same file is the same image, and else their
    rows and filter bytes must match, which one libpng makes alike from alike
    pixels whatever zlib compressed them."""
    produced, reference = produced.read_bytes(), reference.read_bytes()
    produced_blocks, reference_blocks = image_data(produced), image_data(reference)
    produced_header, reference_header = next(produced_blocks), next(reference_blocks)
    canvas = struct.pack(">IIBBBBB", SCALE * SIDE, SCALE * SIDE, 8, 6, 0, 0, 0)
    if produced_header != canvas or reference_header != canvas:
        return f"header {produced_header.hex()}, the Linux program's {reference_header.hex()}, not {canvas.hex()}"
    if produced == reference:
        return None
    at = 0
    for block, wanted in itertools.zip_longest(produced_blocks, reference_blocks, fillvalue=b""):
        if block != wanted:
            return f"the image data differs from the Linux program's within bytes {at} to {at + BLOCK}"
        at += len(block)
    stride = 1 + 4 * SCALE * SIDE
    if at != SCALE * SIDE * stride:
        return f"{at} bytes of image data, not {SCALE * SIDE * stride}"
    return None


def available_memory():
    with open("/proc/meminfo", encoding="ascii") as meminfo:
        for line in meminfo:
            name, value = line.split(":")
            if name == "MemAvailable":
                return int(value.split()[0]) * 1024
    raise ValueError("/proc/meminfo has no MemAvailable")


def gib(count):
    return f"{count / (1 << 30):.1f} GiB"


def main():
    parser = argparse.ArgumentParser()
    for option in ("wine", "zip", "program", "linux-program"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    parser.add_argument("--expect", choices=("composes", "out-of-memory"), required=True)
    arguments = parser.parse_args()
    # One large image at a time on the machine: scripts/test runs the 64-bit
    # suite beside the 32-bit ones, and two checkouts may run theirs at once;
    # two runs together would need the memory of both.
    with open(Path(tempfile.gettempdir()) / "vellir-large-image.lock", "a", encoding="ascii") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return check(arguments)


def check(arguments):
    name = f"large image ({arguments.expect})"
    available = available_memory()
    if available < NEEDED_BYTES:
        print(f"FAIL {name}: this machine has {gib(available)} of memory available, the check needs "
              f"{gib(NEEDED_BYTES)}: a 64-bit run holds a {gib(CANVAS_BYTES)} canvas and the writer's copy of it")
        return 1
    with tempfile.TemporaryDirectory(prefix="vellir-large-") as scratch:
        scratch = Path(scratch)
        folder, work = scratch / "program", scratch / "work"
        with zipfile.ZipFile(arguments.zip) as archive:
            archive.extractall(folder)
        work.mkdir()
        write_input(work / INPUT)
        result = wine_run(arguments.wine, folder / arguments.program.name, work)
        report_stderr(name, result)
        if arguments.expect == "out-of-memory":
            if (result.status, result.out) != (1, OUT_OF_MEMORY) or (work / OUTPUT).exists():
                print(f"FAIL {name}: {result}, wanted status 1, {OUT_OF_MEMORY!r} and no {OUTPUT}")
                return 1
            print(f"{name}: the 32-bit program reports {OUT_OF_MEMORY!r}")
            return 0
        if (result.status, result.out) != (0, b""):
            print(f"FAIL {name}: {result}")
            return 1
        linux = scratch / "linux"
        linux.mkdir()
        os.link(work / INPUT, linux / INPUT)
        reference = run([str(arguments.linux_program)], linux)
        if (reference.status, reference.out) != (0, b""):
            print(f"FAIL {name}: the Linux program: {reference}")
            return 1
        fault = difference(work / OUTPUT, linux / OUTPUT)
        if fault:
            print(f"FAIL {name}: {fault}")
            return 1
    print(f"{name}: the 64-bit program composes the {SCALE * SIDE} x {SCALE * SIDE} canvas as the Linux program does")
    return 0


if __name__ == "__main__":
    sys.exit(main())
