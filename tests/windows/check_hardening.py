#!/usr/bin/env python3
"""Reads from the built program what doc/hardening-and-reproducible.md promises
of each Windows program, 32- and 64-bit alike, beyond the PE flags that
check_program.py reads from the zip: the strong stack protector in the
program's own code, its runtime linked into the program rather than loaded
from a DLL of its own, and control-flow protection's landing pads. The
zip's program is the build's stripped of its symbols, which this check needs
to tell the program's own functions; so it also checks that the two hold the
same code."""

import argparse
import sys
import zipfile
from pathlib import Path

from pe_image import AMD64, I386, Image, functions

# What a function of the program's own code is named after: the C++
# namespace vellir, mangled, under the 32-bit names' extra underscore.
OWN = "_ZN6vellir"
STACK_CHECK_FAILED = "__stack_chk_fail"
# The strong stack protector also guards a function whose only local that
# the protector cares for is one whose address it passes on, as each of these
# does with the count of a system call, where the plain one guards only
# character arrays. They are the program's own, in src/platform/win32.cpp.
STRONG_ONLY = ("vellir::platform::readFile", "vellir::platform::writeFile")
STRONG_ONLY_MANGLED = ("_ZN6vellir8platform8readFile", "_ZN6vellir8platform9writeFile")
# The landing pad that control-flow protection puts at each function that may
# be called through a pointer, ENDBR32 or ENDBR64.
LANDING_PADS = {I386: bytes.fromhex("f30f1efb"), AMD64: bytes.fromhex("f30f1efa")}
# The DLLs that come with every Windows: the program may need no other.
SYSTEM_LIBRARIES = {"kernel32.dll", "advapi32.dll", "msvcrt.dll"}


def hardening_faults(program):
    """What the program with its symbols lacks of the hardening promised."""
    image = Image(program)
    found = functions(program)
    if not found:
        return ["no symbols to tell its functions by"]

    def bare(name):
        """A symbol's name without the underscore that every 32-bit name takes first."""
        return name[1:] if image.machine == I386 else name

    own = {bare(name): function for name, function in found.items() if bare(name).startswith(OWN)}
    faults = []
    check = next((function for name, function in found.items() if bare(name) == STACK_CHECK_FAILED), None)
    if check is None:
        faults.append(f"no {STACK_CHECK_FAILED} in the program: no stack protector, or its runtime in a DLL")
    else:
        guarded = [name for name, function in own.items() if function.calls(check.rva)]
        if not guarded:
            faults.append(f"none of its {len(own)} own functions calls {STACK_CHECK_FAILED}")
        for shown, mangled in zip(STRONG_ONLY, STRONG_ONLY_MANGLED):
            matches = [name for name in own if name.startswith(mangled)]
            if not matches:
                faults.append(f"no function {shown} to tell the strong stack protector by")
            elif not any(name in guarded for name in matches):
                faults.append(f"{shown} calls no {STACK_CHECK_FAILED}: not the strong stack protector")
    pad = LANDING_PADS[image.machine]
    unpadded = sorted(name for name, function in own.items() if function.external and function.code[:4] != pad)
    if unpadded:
        faults.append(f"{len(unpadded)} external functions of its own without a landing pad "
                      f"{pad.hex()}, such as {unpadded[0]}")
    others = sorted(set(name.lower() for name in image.imported_libraries()) - SYSTEM_LIBRARIES)
    if others:
        faults.append(f"imports from DLLs that Windows does not bring: {', '.join(others)}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", type=Path, required=True, help="the build's program, with its symbols")
    parser.add_argument("--zip", type=Path, required=True, help="the zip, whose program is the build's stripped")
    arguments = parser.parse_args()
    program = arguments.program.read_bytes()
    with zipfile.ZipFile(arguments.zip) as archive:
        shipped = archive.read(arguments.program.name)
    faults = hardening_faults(program)
    if Image(program).code() != Image(shipped).code():
        faults.append(f"the zip's {arguments.program.name} holds other code than the build's")
    for fault in faults:
        print(f"FAIL {arguments.program.name}: {fault}")
    if not faults:
        print(f"{arguments.program.name} has every protection that is promised of it")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
