#!/usr/bin/env python3
"""Copies a 64-bit little-endian ELF shared library, making some of its
dynamic symbols local. The loader ignores local symbols when it looks a
name up, so the copy lacks those functions for anyone who asks by name,
while the library's own calls to them, bound at load time, still work."""

import argparse
import struct
import sys
from pathlib import Path

SHT_DYNSYM = 11
STB_LOCAL = 0


def sections(image):
    (offset,) = struct.unpack_from("<Q", image, 0x28)
    size, count = struct.unpack_from("<HH", image, 0x3A)
    return [struct.unpack_from("<IIQQQQIIQQ", image, offset + i * size) for i in range(count)]


def hide(image, names):
    table = sections(image)
    hidden = set()
    for section in table:
        if section[1] != SHT_DYNSYM:
            continue
        strings = table[section[6]][4]
        offset, size, entry_size = section[4], section[5], section[9]
        for entry in range(offset, offset + size, entry_size):
            (name_at,) = struct.unpack_from("<I", image, entry)
            start = strings + name_at
            name = bytes(image[start:image.index(0, start)]).decode()
            if name in names:
                image[entry + 4] = (STB_LOCAL << 4) | (image[entry + 4] & 0x0F)
                hidden.add(name)
    return hidden


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("library", type=Path)
    parser.add_argument("copy", type=Path)
    parser.add_argument("names", nargs="+")
    args = parser.parse_args()
    image = bytearray(args.library.read_bytes())
    if image[:6] != b"\x7fELF\x02\x01":
        sys.exit(f"{args.library} is no 64-bit little-endian ELF file")
    missing = set(args.names) - hide(image, set(args.names))
    if missing:
        sys.exit(f"{args.library} exports no {', '.join(sorted(missing))}")
    args.copy.parent.mkdir(parents=True, exist_ok=True)
    args.copy.write_bytes(image)


if __name__ == "__main__":
    main()
