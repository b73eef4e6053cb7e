#!/usr/bin/env python3
"""hide_symbol.py over tiny made-up shared libraries of each kind of ELF file
that target machines use: 32 and 64 bits, little- and big-endian. Each holds
a string table and a dynamic symbol table with two global functions, and no
code: the script reads nothing else."""

import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).with_name("hide_symbol.py")

STRINGS = b"\0png_read_row\0png_write_png\0"
NAMES = {"png_read_row": 1, "png_write_png": 14}
GLOBAL_FUNCTION = (1 << 4) | 2

# label: (ELF class, data encoding, byte order, file header after e_ident,
#         section header, symbol, where the symbol holds st_info)
KINDS = {
    "32-bit little-endian": (1, 1, "<", "HHIIIIIHHHHHH", "IIIIIIIIII", "IIIBBH", 12),
    "32-bit big-endian": (1, 2, ">", "HHIIIIIHHHHHH", "IIIIIIIIII", "IIIBBH", 12),
    "64-bit little-endian": (2, 1, "<", "HHIQQQIHHHHHH", "IIQQQQIIQQ", "IBBHQQ", 4),
    "64-bit big-endian": (2, 2, ">", "HHIQQQIHHHHHH", "IIQQQQIIQQ", "IBBHQQ", 4),
}


def symbol(kind, name_at):
    _, _, order, _, _, entry, _ = kind
    if entry.startswith("IIIB"):
        return struct.pack(order + entry, name_at, 0, 0, GLOBAL_FUNCTION if name_at else 0, 0, 0)
    return struct.pack(order + entry, name_at, GLOBAL_FUNCTION if name_at else 0, 0, 0, 0, 0)


def library(kind):
    """The bytes of a library of `kind`: file header, strings, symbols (the null
    one first), then the section table: null, .dynstr, .dynsym."""
    elf_class, encoding, order, header, section, entry, _ = kind
    header_size = 16 + struct.calcsize(order + header)
    symbols = b"".join(symbol(kind, at) for at in (0, *NAMES.values()))
    strings_at = header_size
    symbols_at = strings_at + len(STRINGS) + 3 & ~3
    table_at = symbols_at + len(symbols) + 7 & ~7
    section_size = struct.calcsize(order + section)
    sections = (struct.pack(order + section, *[0] * 10)
                + struct.pack(order + section, 0, 3, 0, 0, strings_at, len(STRINGS), 0, 0, 1, 0)
                + struct.pack(order + section, 0, 11, 0, 0, symbols_at, len(symbols), 1, 1, 4,
                              struct.calcsize(order + entry)))
    ident = b"\x7fELF" + bytes([elf_class, encoding, 1]) + bytes(9)
    image = bytearray(ident + struct.pack(order + header, 3, 0, 1, 0, 0, table_at, 0, header_size, 0, 0,
                                          section_size, 3, 0))
    image += STRINGS
    image += bytes(symbols_at - len(image)) + symbols
    image += bytes(table_at - len(image)) + sections
    return bytes(image), symbols_at


class HideSymbol(unittest.TestCase):
    def run_script(self, image, *names):
        with tempfile.TemporaryDirectory() as folder:
            source, copy = Path(folder) / "libpng16.so.16", Path(folder) / "hidden" / "libpng16.so.16"
            source.write_bytes(image)
            run = subprocess.run([sys.executable, SCRIPT, source, copy, *names], capture_output=True, text=True)
            return run, copy.read_bytes() if copy.exists() else None, str(source)

    def test_makes_only_the_named_symbol_local_in_each_kind(self):
        for label, kind in KINDS.items():
            with self.subTest(label):
                image, symbols_at = library(kind)
                run, copy, _ = self.run_script(image, "png_write_png")
                self.assertEqual(run.returncode, 0, run.stderr)
                entry_size, info_at = struct.calcsize(kind[2] + kind[5]), kind[6]
                write_png_info = symbols_at + 2 * entry_size + info_at
                expected = bytearray(image)
                expected[write_png_info] = GLOBAL_FUNCTION & 0x0F
                self.assertEqual(copy, bytes(expected))

    def test_refuses_a_name_the_library_does_not_export_in_each_kind(self):
        for label, kind in KINDS.items():
            with self.subTest(label):
                run, copy, source = self.run_script(library(kind)[0], "png_read_row", "png_set_text")
                self.assertEqual(run.stderr, f"{source} exports no png_set_text\n")
                self.assertEqual(run.returncode, 1)
                self.assertIsNone(copy)

    def test_refuses_what_is_no_elf_file_of_a_known_kind(self):
        image = library(KINDS["64-bit little-endian"])[0]
        cases = {
            "not ELF": b"MZ" + image[2:],
            "128-bit class": image[:4] + b"\x03" + image[5:],
            "unknown byte order": image[:5] + b"\x03" + image[6:],
        }
        for label, bad in cases.items():
            with self.subTest(label):
                run, copy, source = self.run_script(bad, "png_write_png")
                self.assertEqual(run.stderr, f"{source} is no ELF file of 32 or 64 bits in either byte order\n")
                self.assertEqual(run.returncode, 1)
                self.assertIsNone(copy)


if __name__ == "__main__":
    unittest.main()
