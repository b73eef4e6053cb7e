#!/usr/bin/env python3
"""Copies an ELF shared library, making some of its dynamic symbols local.
The loader ignores local symbols when it looks a name up, so the copy lacks
those functions for anyone who asks by name, while the library's own calls
to them, bound at load time, still work. Takes 32- and 64-bit files of
either byte order: each target machine has its own kind."""

import argparse
import struct
import sys
from collections import namedtuple
from dataclasses import dataclass
from pathlib import Path

SHT_DYNSYM = 11
STB_LOCAL = 0
# Where e_ident holds the file's class (its word size) and its data encoding.
EI_CLASS, EI_DATA = 4, 5
ELFCLASS32, ELFCLASS64 = 1, 2
ELFDATA2LSB, ELFDATA2MSB = 1, 2


@dataclass(frozen=True)
class Layout:
    """Where one ELF class's file header holds what the script reads, and
    the forms of its tables, as struct's types."""
    offset_type: str  # the section table's offset
    offset_at: int    # where the file header holds that offset
    counts_at: int    # where it holds the section headers' size and count
    section: str      # a section header's fields
    info_at: int      # where a symbol holds st_info


LAYOUTS = {
    ELFCLASS32: Layout("I", 0x20, 0x2E, "IIIIIIIIII", 12),
    ELFCLASS64: Layout("Q", 0x28, 0x3A, "IIQQQQIIQQ", 4),
}
# By data encoding: struct's byte order.
ORDERS = {ELFDATA2LSB: "<", ELFDATA2MSB: ">"}
# A section header's fields, in the same order in either class.
Section = namedtuple("Section", "name type flags addr offset size link info addralign entsize")


def sections(image, order, layout):
    (offset,) = struct.unpack_from(order + layout.offset_type, image, layout.offset_at)
    size, count = struct.unpack_from(order + "HH", image, layout.counts_at)
    return [Section._make(struct.unpack_from(order + layout.section, image, offset + i * size)) for i in range(count)]


def hide(image, names):
    order, layout = ORDERS[image[EI_DATA]], LAYOUTS[image[EI_CLASS]]
    table = sections(image, order, layout)
    hidden = set()
    for section in table:
        if section.type != SHT_DYNSYM:
            continue
        strings = table[section.link].offset
        for entry in range(section.offset, section.offset + section.size, section.entsize):
            (name_at,) = struct.unpack_from(order + "I", image, entry)
            start = strings + name_at
            name = bytes(image[start:image.index(0, start)]).decode()
            if name in names:
                info = entry + layout.info_at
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
    if image[:4] != b"\x7fELF" or image[EI_CLASS] not in LAYOUTS or image[EI_DATA] not in ORDERS:
        sys.exit(f"{args.library} is no ELF file of 32 or 64 bits in either byte order")
    missing = set(args.names) - hide(image, set(args.names))
    if missing:
        sys.exit(f"{args.library} exports no {', '.join(sorted(missing))}")
    args.copy.parent.mkdir(parents=True, exist_ok=True)
    args.copy.write_bytes(image)


if __name__ == "__main__":
    main()
