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
from dataclasses import dataclass
from pathlib import Path

SCRIPT = Path(__file__).with_name("hide_symbol.py")

STRINGS = b"\0png_read_row\0png_write_png\0"
NAMES = {"png_read_row": 1, "png_write_png": 14}
GLOBAL_FUNCTION = (1 << 4) | 2
ELFCLASS32, ELFCLASS64 = 1, 2
ELFDATA2LSB, ELFDATA2MSB = 1, 2
SHT_STRTAB, SHT_DYNSYM = 3, 11

# The fields of the file header after e_ident and of a section header, in the
# same order in either class.
HEADER_FIELDS = ("e_type", "e_machine", "e_version", "e_entry", "e_phoff", "e_shoff", "e_flags", "e_ehsize",
                 "e_phentsize", "e_phnum", "e_shentsize", "e_shnum", "e_shstrndx")
SECTION_FIELDS = ("sh_name", "sh_type", "sh_flags", "sh_addr", "sh_offset", "sh_size", "sh_link", "sh_info",
                  "sh_addralign", "sh_entsize")
# A symbol's fields and their types, in the order of each class: a 64-bit
# symbol moves its two words behind the small fields.
SYMBOL_FIELDS = {
    ELFCLASS32: (("st_name", "I"), ("st_value", "I"), ("st_size", "I"), ("st_info", "B"), ("st_other", "B"),
                 ("st_shndx", "H")),
    ELFCLASS64: (("st_name", "I"), ("st_info", "B"), ("st_other", "B"), ("st_shndx", "H"), ("st_value", "Q"),
                 ("st_size", "Q")),
}


@dataclass(frozen=True)
class Kind:
    """A kind of ELF file: its class (word size) and data encoding as e_ident
    holds them, and its file header's and section header's types for struct."""
    elf_class: int
    encoding: int
    header: str
    section: str

    @property
    def order(self):
        return "<" if self.encoding == ELFDATA2LSB else ">"

    def pack(self, types, names, **values):
        return struct.pack(self.order + types, *(values.get(name, 0) for name in names))

    def symbol(self, **values):
        names, types = zip(*SYMBOL_FIELDS[self.elf_class])
        return self.pack("".join(types), names, **values)

    def symbol_size(self):
        return len(self.symbol())

    def info_at(self):
        """Where a symbol holds st_info: behind the fields before it."""
        names, types = zip(*SYMBOL_FIELDS[self.elf_class])
        return struct.calcsize(self.order + "".join(types[:names.index("st_info")]))


HEADER32, SECTION32 = "HHIIIIIHHHHHH", "IIIIIIIIII"
HEADER64, SECTION64 = "HHIQQQIHHHHHH", "IIQQQQIIQQ"
KINDS = {
    "32-bit little-endian": Kind(ELFCLASS32, ELFDATA2LSB, HEADER32, SECTION32),
    "32-bit big-endian": Kind(ELFCLASS32, ELFDATA2MSB, HEADER32, SECTION32),
    "64-bit little-endian": Kind(ELFCLASS64, ELFDATA2LSB, HEADER64, SECTION64),
    "64-bit big-endian": Kind(ELFCLASS64, ELFDATA2MSB, HEADER64, SECTION64),
}


def library(kind):
    """The bytes of a library of `kind`: file header, strings, symbols (the null
    one first), then the section table: null, .dynstr, .dynsym."""
    header_size = 16 + struct.calcsize(kind.order + kind.header)
    symbols = kind.symbol() + b"".join(kind.symbol(st_name=at, st_info=GLOBAL_FUNCTION) for at in NAMES.values())
    strings_at = header_size
    symbols_at = strings_at + len(STRINGS) + 3 & ~3
    table_at = symbols_at + len(symbols) + 7 & ~7
    section_size = struct.calcsize(kind.order + kind.section)
    sections = (kind.pack(kind.section, SECTION_FIELDS)
                + kind.pack(kind.section, SECTION_FIELDS, sh_type=SHT_STRTAB, sh_offset=strings_at,
                            sh_size=len(STRINGS), sh_addralign=1)
                + kind.pack(kind.section, SECTION_FIELDS, sh_type=SHT_DYNSYM, sh_offset=symbols_at,
                            sh_size=len(symbols), sh_link=1, sh_info=1, sh_addralign=4,
                            sh_entsize=kind.symbol_size()))
    ident = b"\x7fELF" + bytes([kind.elf_class, kind.encoding, 1]) + bytes(9)
    image = bytearray(ident + kind.pack(kind.header, HEADER_FIELDS, e_type=3, e_version=1, e_shoff=table_at,
                                        e_ehsize=header_size, e_shentsize=section_size, e_shnum=3))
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
                write_png_info = symbols_at + 2 * kind.symbol_size() + kind.info_at()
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
