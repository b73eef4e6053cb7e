#!/usr/bin/env python3
"""Copies an ELF shared library, making some of its dynamic symbols local.
The loader ignores local symbols when it looks a name up, so the copy lacks
those functions for anyone who asks by name, while the library's own calls
to them, bound at load time, still work. Takes 32- and 64-bit files of
either byte order: each target machine has its own kind."""

import argparse
import struct
import sys
from pathlib import Path

SHT_DYNSYM = 11
STB_LOCAL = 0

# By ELF class (e_ident[4]): the type of the section table's offset and where
# the file header holds it, where it holds the section headers' size and
# count, a section header's fields, and where a symbol holds st_info.
CLASSES = {
    1: ("I", 0x20, 0x2E, "IIIIIIIIII", 12),
    2: ("Q", 0x28, 0x3A, "IIQQQQIIQQ", 4),
}
# By data encoding (e_ident[5]): struct's byte order.
ORDERS = {1: "<", 2: ">"}


def sections(image, order, layout):
    offset_type, offset_at, counts_at, section, _ = layout
    (offset,) = struct.unpack_from(order + offset_type, image, offset_at)
    size, count = struct.unpack_from(order + "HH", image, counts_at)
    return [struct.unpack_from(order + section, image, offset + i * size) for i in range(count)]


def hide(image, names):
    order, layout = ORDERS[image[5]], CLASSES[image[4]]
    table = sections(image, order, layout)
    hidden = set()
    for section in table:
        if section[1] != SHT_DYNSYM:
            continue
        strings = table[section[6]][4]
        offset, size, entry_size = section[4], section[5], section[9]
        for entry in range(offset, offset + size, entry_size):
            (name_at,) = struct.unpack_from(order + "I", image, entry)
            start = strings + name_at
            name = bytes(image[start:image.index(0, start)]).decode()
            if name in names:
                info = entry + layout[4]
                image[info] = (STB_LOCAL << 4) | (image[info] & 0x0F)
                hidden.add(name)
    return hidden


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("library", type=Path)
    parser.add_argument("copy", type=Path)
    parser.add_argument("names", nargs="+")
    args = parser.parse_args()
    image = bytearray(args.library.read_bytes())
    if image[:4] != b"\x7fELF" or image[4] not in CLASSES or image[5] not in ORDERS:
        sys.exit(f"{args.library} is no ELF file of 32 or 64 bits in either byte order")
    missing = set(args.names) - hide(image, set(args.names))
    if missing:
        sys.exit(f"{args.library} exports no {', '.join(sorted(missing))}")
    args.copy.parent.mkdir(parents=True, exist_ok=True)
    args.copy.write_bytes(image)


if __name__ == "__main__":
    main()
