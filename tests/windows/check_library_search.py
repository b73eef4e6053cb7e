#!/usr/bin/env python3
"""The search for libpng.dll where it needs the Wine prefix itself, which the
test programs cannot change: the program unpacked at a drive's root, PATH entries on drives and shares
that the check maps (the prefix's dosdevices, where Wine keeps its drive
letters and, under unc/, its shares), and the order of the program's folder,
the system folder and PATH, with a stale libpng.dll, one that lacks a
function, left in the system folder as an old installer would leave it. The
program comes from the zip, as a user gets it. Tests/libpng/binding's
Search/PlantedLibrary.* cover what needs no prefix of its own."""

import argparse
import os
import shutil
import sys
import tempfile
import zipfile
from dataclasses import dataclass
from pathlib import Path

from pe_image import I386, Image
from wine_run import RUN_UNDER_WINE, report_stderr, run, summary

INPUT, OUTPUT, LIBRARY = "blinded.png", "blah.png", "libpng.dll"
# Marks what the check maps in the prefix, so that a run that was killed
# before it could unmap them is cleaned up by the next.
MARK = "vellir-library-search-"
SHARE_HOST, SHARE = "vellir-check", "library"


def wine_prefix(wine):
    """The prefix that the harness runs the programs in, as Wine itself names it."""
    result = run([os.fspath(RUN_UNDER_WINE), os.fspath(wine), "cmd", "/c", "echo", "%WINEPREFIX%"], None)
    prefix = Path(result.out.decode().strip())
    if result.status != 0 or not (prefix / "dosdevices").is_dir():
        raise SystemExit(f"no Wine prefix with dosdevices from {result}")
    return prefix


def system_folder(prefix, program):
    """Where the program's system folder lies: a 32-bit program in a 64-bit
    prefix is given System32, which WoW64 redirects to SysWOW64."""
    windows = prefix / "drive_c" / "windows"
    wow64 = windows / "syswow64"
    return wow64 if Image(program.read_bytes()).machine == I386 and wow64.is_dir() else windows / "system32"


def on_drive_z(path, separator):
    """The folder on Z:, which a prefix made by wineboot maps to the Unix root."""
    return "Z:" + os.fspath(path).replace("/", separator)


@dataclass
class Case:
    name: str
    # Where the program lies: a folder of its own or a mapped drive's root.
    program_at: str
    # PATH, where the real libpng.dll lies in the folder that each {…} names,
    # or else beside the program when PATH is empty: {A:\} and {a:/} the folder
    # "library" on a drive that the check maps to A:, {Z:\} and {z:/} that
    # folder on Z:, {\\}, {//} and {/\} the share \\vellir-check\library.
    path: str = ""
    stale_in_system_folder: bool = False
    # Composes, or else reports the stale library's missing function.
    composes: bool = True


FOLDER, DRIVE_ROOT = "folder", "drive's root"
CASES = [
    Case("program at a drive's root", DRIVE_ROOT),
    # The first and the last letter of either case, after either slash.
    *(Case(f"PATH on drive {drive}", FOLDER, f"{{{drive}}}") for drive in ("A:\\", "a:/", "Z:\\", "z:/")),
    *(Case(f"PATH on a share opened with {opening}", FOLDER, f"{{{opening}}}") for opening in ("\\\\", "//", "/\\")),
    Case("beside the program before the system folder", FOLDER, "", True),
    Case("the system folder before PATH", FOLDER, "{Z:\\}", True, False),
]


class Checks:
    def __init__(self, arguments, scratch, prefix):
        self.arguments, self.scratch, self.prefix, self.failed = arguments, scratch, prefix, 0
        self.dosdevices = prefix / "dosdevices"
        self.sample = arguments.sample.read_bytes()
        self.stale_line = f"Error: couldn't find {arguments.stale_lacks} in {LIBRARY}\r\n".encode()
        with zipfile.ZipFile(arguments.zip) as archive:
            self.library = archive.read(LIBRARY)

    def fail(self, name, what):
        print(f"FAIL {name}: {what}")
        self.failed += 1

    def map(self, name, target):
        """Maps a drive (a:) or a share (unc/HOST/SHARE) to a folder."""
        link = self.dosdevices / name
        link.parent.mkdir(parents=True, exist_ok=True)
        link.symlink_to(target)

    def unmap(self):
        """Removes what this check, or a run of it that was ended, mapped."""
        for link in [*self.dosdevices.iterdir(), *self.dosdevices.glob("unc/*/*")]:
            if link.is_symlink() and MARK in os.readlink(link):
                link.unlink()
        for folder in (self.dosdevices / "unc" / SHARE_HOST, self.dosdevices / "unc"):
            if folder.is_dir() and not any(folder.iterdir()):
                folder.rmdir()

    def free_drive(self):
        taken = {entry.name.lower() for entry in self.dosdevices.iterdir()}
        return next(f"{letter}:" for letter in "efghijklmnopqrstuvwxy" if f"{letter}:" not in taken)

    def unpack(self, folder, with_library):
        folder.mkdir(parents=True)
        with zipfile.ZipFile(self.arguments.zip) as archive:
            archive.extractall(folder)
        if not with_library:
            (folder / LIBRARY).unlink()
        return folder / self.arguments.program.name

    def path_variable(self, case, base):
        """PATH with its folders made, and the real library in each."""
        library = base / "mapped" / "library"
        library.mkdir(parents=True)
        (library / LIBRARY).write_bytes(self.library)
        self.map("a:", library.parent)
        self.map(f"unc/{SHARE_HOST}/{SHARE}", library)
        share = f"{SHARE_HOST}\\{SHARE}"
        return (case.path.replace("{A:\\}", "A:\\library").replace("{a:/}", "a:/library")
                .replace("{Z:\\}", on_drive_z(library, "\\")).replace("{z:/}", "z" + on_drive_z(library, "/")[1:])
                .replace("{\\\\}", f"\\\\{share}").replace("{//}", f"//{share.replace(chr(92), '/')}")
                .replace("{/\\}", f"/\\{share}"))

    def run_case(self, number, case, system):
        base = self.scratch / f"case-{number}"
        base.mkdir()
        beside = not case.path
        path = self.path_variable(case, base)
        if case.program_at == DRIVE_ROOT:
            drive = self.free_drive()
            self.map(drive, base / "root")
            unpacked = self.unpack(base / "root", beside)
            program = f"{drive.upper()}\\{unpacked.name}"
        else:
            program = os.fspath(self.unpack(base / "program", beside))
        work = base / "work"
        work.mkdir()
        (work / INPUT).write_bytes(self.sample)
        if case.stale_in_system_folder:
            shutil.copy(self.arguments.stale_library, system / LIBRARY)
        # Wine makes PATH of the prefix's own and WINEPATH's, in which no libpng.dll lies.
        os.environ["WINEPATH"] = path
        try:
            result = run([os.fspath(RUN_UNDER_WINE), os.fspath(self.arguments.wine), program], work)
        finally:
            del os.environ["WINEPATH"]
            (system / LIBRARY).unlink(missing_ok=True)
            self.unmap()
        report_stderr(case.name, result)
        wanted = (0, b"") if case.composes else (1, self.stale_line)
        if (result.status, result.out) != wanted:
            return self.fail(case.name, f"{result} running {program} with PATH {path!r}, wanted {wanted}")
        if (work / OUTPUT).exists() != case.composes:
            self.fail(case.name, f"{OUTPUT} {'missing' if case.composes else 'made'}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("wine", "zip", "program", "stale-library", "sample"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    parser.add_argument("--stale-lacks", required=True, help="the one bound name the stale library does not export")
    arguments = parser.parse_args()
    if not arguments.zip.is_file():
        print(f"no zip at {arguments.zip}: cpack --preset windows makes it")
        return 1
    prefix = wine_prefix(arguments.wine)
    system = system_folder(prefix, arguments.program)
    with tempfile.TemporaryDirectory(prefix=MARK) as scratch:
        checks = Checks(arguments, Path(scratch), prefix)
        checks.unmap()
        left = system / LIBRARY
        if left.exists():
            if left.read_bytes() != arguments.stale_library.read_bytes():
                print(f"{left} is there already, and is not this check's: the system folder must hold no {LIBRARY}")
                return 1
            print(f"removing {left}, left by a run of this check that was ended")
            left.unlink()
        for number, case in enumerate(CASES):
            checks.run_case(number, case, system)
    return summary(checks.failed, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
