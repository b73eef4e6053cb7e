"""Reads a PE image as Windows does when it starts a program or loads a
library, and checks what the zip promises of each one: the file header's
machine and characteristics, the optional header's DLL characteristics and
base relocations, the COFF symbol table, and the program's application
manifest, the resource of type RT_MANIFEST (24) and identifier 1, read as
XML by its namespaces."""

import struct
import xml.etree.ElementTree as ElementTree

RT_MANIFEST, APPLICATION_MANIFEST = 24, 1
IMPORT_TABLE, RESOURCE_TABLE, BASE_RELOCATION_TABLE = 1, 2, 5
# A section's characteristic: it holds code.
CODE = 0x20
SUBDIRECTORY = 0x80000000

# The file header's machines, each with the optional header's magic that goes with it.
I386, AMD64 = 0x014C, 0x8664
PE32, PE32_PLUS = 0x10B, 0x20B
MAGIC = {I386: PE32, AMD64: PE32_PLUS}
# The file header's characteristics.
RELOCS_STRIPPED, LARGE_ADDRESS_AWARE, DLL = 0x0001, 0x0020, 0x2000
# The optional header's DLL characteristics.
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT = 0x0020, 0x0040, 0x0100

ASSEMBLY = "urn:schemas-microsoft-com:asm.v1"
# Windows reads trustInfo in either of these.
TRUST_INFO = ("urn:schemas-microsoft-com:asm.v2", "urn:schemas-microsoft-com:asm.v3")
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"

# The supportedOS identifiers of the Windows versions that the program runs on.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


class Image:
    def __init__(self, data):
        self.data = data
        (header,) = struct.unpack_from("<I", data, 0x3C)
        self.is_pe = data[header:header + 4] == b"PE\0\0"
        if not self.is_pe:
            return
        (self.machine, sections, self.symbols, optional_size,
         self.characteristics) = struct.unpack_from("<HH8xIHH", data, header + 4)
        optional = header + 24
        (self.magic,) = struct.unpack_from("<H", data, optional)
        (self.dll_characteristics,) = struct.unpack_from("<H", data, optional + 70)
        directories = optional + (96 if self.magic == PE32 else 112)
        self.resources, _ = struct.unpack_from("<II", data, directories + 8 * RESOURCE_TABLE)
        _, self.relocations_size = struct.unpack_from("<II", data, directories + 8 * BASE_RELOCATION_TABLE)
        self.imports, _ = struct.unpack_from("<II", data, directories + 8 * IMPORT_TABLE)
        self.sections = [struct.unpack_from("<8xIIII", data, optional + optional_size + 40 * i)
                         for i in range(sections)]
        self.section_kinds = [struct.unpack_from("<I", data, optional + optional_size + 40 * i + 36)[0]
                              for i in range(sections)]

    def code(self):
        """The contents of its sections of code, as the loader maps them."""
        return [self.data[raw:raw + min(virtual_size, raw_size)]
                for (virtual_size, _, raw_size, raw), kind in zip(self.sections, self.section_kinds) if kind & CODE]

    def imported_libraries(self):
        """The names of the DLLs it imports from, in the order it names them."""
        names, at = [], self.imports and self.offset(self.imports)
        while at:
            (name,) = struct.unpack_from("<12xI", self.data, at)
            if name == 0:
                break
            start = self.offset(name)
            names.append(self.data[start:self.data.index(b"\0", start)].decode())
            at += 20
        return names

    def offset(self, rva):
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def entry(self, directory, identifier):
        """The offset, from the resource table's start, of the entry that
        `identifier` names in the directory at `directory`, or None."""
        at = self.offset(self.resources + directory)
        named, numbered = struct.unpack_from("<12xHH", self.data, at)
        for index in range(named, named + numbered):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * index)
            if name == identifier:
                return target
        return None

    def resource(self, kind, identifier):
        """The data of a resource, in its first language, or None."""
        if self.resources == 0:
            return None
        names = self.entry(0, kind)
        if names is None or not names & SUBDIRECTORY:
            return None
        languages = self.entry(names & ~SUBDIRECTORY, identifier)
        if languages is None or not languages & SUBDIRECTORY:
            return None
        at = self.offset(self.resources + (languages & ~SUBDIRECTORY))
        (first,) = struct.unpack_from("<20xI", self.data, at)
        rva, size = struct.unpack_from("<II", self.data, self.offset(self.resources + first))
        start = self.offset(rva)
        return self.data[start:start + size]


def header_faults(data):
    """What the image lacks of what Windows gives a binary of its machine and
    kind: stripped (no COFF symbols left); DEP; ASLR, which also needs the base
    relocations that let the loader move it; a program able to use addresses
    above 2 GiB, the 4 GiB that 64-bit Windows gives a 32-bit program and the
    whole space of a 64-bit one, which otherwise also keeps to 2 GiB; and a
    64-bit image placed anywhere in its space (high-entropy ASLR)."""
    image = Image(data)
    if not image.is_pe:
        return ["not a PE image"]
    if MAGIC.get(image.machine) != image.magic:
        return [f"machine {image.machine:#x} with optional header {image.magic:#x}, neither i386 nor x86-64"]
    wanted = [("ASLR", image.dll_characteristics & DYNAMIC_BASE),
              ("base relocations for ASLR", image.relocations_size and not image.characteristics & RELOCS_STRIPPED),
              ("DEP", image.dll_characteristics & NX_COMPAT)]
    if not image.characteristics & DLL:
        wanted.append(("large-address awareness", image.characteristics & LARGE_ADDRESS_AWARE))
    if image.machine == AMD64:
        wanted.append(("high-entropy ASLR", image.dll_characteristics & HIGH_ENTROPY_VA))
    faults = [] if image.symbols == 0 else [f"{image.symbols} symbols, not stripped"]
    return faults + [f"no {name}" for name, present in wanted if not present]


def named(namespace, *path):
    """The ElementTree path of elements of that namespace, one name each step."""
    return "/".join(f"{{{namespace}}}{name}" for name in path)


def manifest_faults(data):
    """What the program's manifest lacks: a manifest of version 1.0 that asks to
    run with the rights of whoever starts it (asInvoker, which also turns off
    file virtualization) and without access to other programs' windows
    (uiAccess false, its default), and names each supported Windows version
    and no other."""
    manifest = Image(data).resource(RT_MANIFEST, APPLICATION_MANIFEST)
    if manifest is None:
        return ["no application manifest"]
    root = ElementTree.fromstring(manifest)
    faults = []
    if root.tag != f"{{{ASSEMBLY}}}assembly" or root.get("manifestVersion") != "1.0":
        faults.append(f"root {root.tag} of version {root.get('manifestVersion')}, not an {ASSEMBLY} assembly of 1.0")
    levels = [element for namespace in TRUST_INFO for element in root.findall(
        named(namespace, "trustInfo", "security", "requestedPrivileges", "requestedExecutionLevel"))]
    asked = [(element.get("level"), element.get("uiAccess", "false")) for element in levels]
    if asked != [("asInvoker", "false")]:
        faults.append(f"execution levels (level, uiAccess) {asked}, not [('asInvoker', 'false')]")
    supported = {element.get("Id", "").lower()
                 for element in root.findall(named(COMPATIBILITY, "compatibility", "application", "supportedOS"))}
    faults += [f"no supportedOS for {SUPPORTED_OS[guid]}" for guid in SUPPORTED_OS if guid not in supported]
    faults += [f"supportedOS {guid}, of no version the program runs on" for guid in supported - SUPPORTED_OS.keys()]
    return faults


# A COFF symbol's type and storage classes: a function, visible beyond its
# object file or only inside it.
FUNCTION_TYPE, EXTERNAL, STATIC = 0x20, 2, 3
SYMBOL_SIZE = 18


class Function:
    def __init__(self, name, rva, code, external):
        self.name, self.rva, self.code, self.external = name, rva, code, external

    def calls(self, target):
        """Whether its code calls, or jumps to, the address `target` with a
        relative call or jump (E8 or E9 and a 32-bit displacement), as the
        linker leaves a call into the image itself."""
        code = self.code
        return any(code[at] in (0xE8, 0xE9)
                   and self.rva + at + 5 + struct.unpack_from("<i", code, at + 1)[0] == target
                   for at in range(len(code) - 4))


def functions(data):
    """The functions that the COFF symbol table names, each with its code, up
    to the next symbol of its section; {} for an image without symbols."""
    image = Image(data)
    (header,) = struct.unpack_from("<I", data, 0x3C)
    table, count = struct.unpack_from("<II", data, header + 12)
    if table == 0:
        return {}
    strings = table + SYMBOL_SIZE * count
    symbols, index = [], 0
    while index < count:
        at = table + SYMBOL_SIZE * index
        short, value, section, kind, storage, auxiliary = struct.unpack_from("<8sIhHBB", data, at)
        if short[:4] == b"\0\0\0\0":
            (offset,) = struct.unpack_from("<I", short, 4)
            name = data[strings + offset:data.index(b"\0", strings + offset)]
        else:
            name = short.rstrip(b"\0")
        if section > 0:
            symbols.append((section, value, name.decode(errors="replace"), kind, storage))
        index += 1 + auxiliary
    found = {}
    for section, value, name, kind, storage in symbols:
        if kind != FUNCTION_TYPE or storage not in (EXTERNAL, STATIC):
            continue
        virtual_size, address, raw_size, raw = image.sections[section - 1]
        ends = [other for other_section, other, *_ in symbols if other_section == section and other > value]
        end = min(ends, default=min(virtual_size, raw_size))
        found[name] = Function(name, address + value, data[raw + value:raw + end], storage == EXTERNAL)
    return found
