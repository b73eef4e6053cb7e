"""Reads the application manifest out of a PE image, as Windows does when it
starts the program: the resource of type RT_MANIFEST (24) and identifier 1,
and checks what the program's manifest promises."""

import struct
import xml.etree.ElementTree as ElementTree

RT_MANIFEST, APPLICATION_MANIFEST = 24, 1
RESOURCE_TABLE = 2
SUBDIRECTORY = 0x80000000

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
        sections, optional_size = struct.unpack_from("<H12xH", data, header + 6)
        optional = header + 24
        (magic,) = struct.unpack_from("<H", data, optional)
        directories = optional + (96 if magic == 0x10B else 112)
        self.resources, _ = struct.unpack_from("<II", data, directories + 8 * RESOURCE_TABLE)
        self.sections = [struct.unpack_from("<8xIIII", data, optional + optional_size + 40 * i)
                         for i in range(sections)]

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


def local_name(element):
    return element.tag.rpartition("}")[2]


def manifest_faults(image):
    """What the program's manifest lacks: it runs with the rights of whoever
    starts it, without file virtualization, and names each supported
    Windows version."""
    manifest = Image(image).resource(RT_MANIFEST, APPLICATION_MANIFEST)
    if manifest is None:
        return ["no application manifest"]
    elements = list(ElementTree.fromstring(manifest).iter())
    levels = [element.get("level") for element in elements if local_name(element) == "requestedExecutionLevel"]
    faults = [] if levels == ["asInvoker"] else [f"execution levels {levels}, not ['asInvoker']"]
    named = {element.get("Id") for element in elements if local_name(element) == "supportedOS"}
    faults += [f"no supportedOS for {SUPPORTED_OS[guid]}" for guid in SUPPORTED_OS if guid not in named]
    faults += [f"supportedOS {guid}, of no version the program runs on" for guid in named - SUPPORTED_OS.keys()]
    return faults
