#!/usr/bin/env python3
"""Runs the Windows program under Wine as a user gets it, unpacked from its zip
with libpng.dll beside it, through a successful run and its failures.
Standard output is compared byte for byte: the report line ends in CR LF, as
text-mode output does on Windows. Where the Linux program can face the same
situation, its output must match too."""

import argparse
import shutil
import struct
import sys
import tempfile
import zipfile
import zlib
from dataclasses import dataclass
from pathlib import Path

from pe_image import header_faults, manifest_faults
from png_pixels import decode
from wine_run import report_stderr, run, wine_run

INPUT, OUTPUT = "blinded.png", "blah.png"
LIBRARY, README = "libpng.dll", "README.txt"
# The sample, the output expected of it and the demo that compares them.
DEMO = [INPUT, OUTPUT, "demo.cmd", "demo-compare.js"]
LICENCES = ["LICENSE.txt", "libpng-LICENSE.txt", "zlib-LICENSE.txt"]
# Stands for the libpng.dll that comes in the zip, where a check may give another or none.
PACKAGED = "the zip's own libpng.dll"
OFFSET, SCALE = 50, 2
WHITE = b"\xff\xff\xff\xff"


def with_chunk_changed(png, kind, change):
    """The PNG with one chunk's data changed and its checksum made right again."""
    at = png.index(kind) - 4
    (length,) = struct.unpack(">I", png[at:at + 4])
    data = bytearray(png[at + 8:at + 8 + length])
    change(data)
    body = kind + bytes(data)
    return png[:at + 4] + body + struct.pack(">I", zlib.crc32(body)) + png[at + 12 + length:]


def with_header_checksum_broken(png):
    return png[:29] + bytes([png[29] ^ 0xFF]) + png[30:]


def flip_middle(data):
    data[len(data) // 2] ^= 0xFF


def write_input(content):
    return lambda directory, sample: (directory / INPUT).write_bytes(content(sample))


def sample_and_output_directory(directory, sample):
    (directory / INPUT).write_bytes(sample)
    (directory / OUTPUT).mkdir()


@dataclass
class Failure:
    name: str
    prepare: object
    # The whole line, or for libpng's own texts the part that the program fixes.
    line: bytes
    whole_line: bool = True


FAILURES = [
    Failure("no input file", lambda directory, sample: None, b"Error: file 'blinded.png' not found\r\n"),
    Failure("input is a directory", lambda directory, sample: (directory / INPUT).mkdir(),
            b"Error: file 'blinded.png' not found\r\n"),
    Failure("input shorter than the signature", write_input(lambda sample: sample[:5]),
            b"Error: Unable to read PNG header.\r\n"),
    Failure("input is not a PNG", write_input(lambda sample: b"GIF89a" + sample[6:]),
            b"Error: File is not a PNG image.\r\n"),
    Failure("input cut inside the image data", write_input(lambda sample: sample[:len(sample) // 2]),
            b"Error: not enough data in stream\r\n"),
    Failure("header checksum damaged", write_input(with_header_checksum_broken), b"Error: loadPNG: ", False),
    Failure("image data damaged", write_input(lambda sample: with_chunk_changed(sample, b"IDAT", flip_middle)),
            b"Error: loadPNG: ", False),
    Failure("output name is a directory", sample_and_output_directory,
            b"Error: unable to create file 'blah.png'\r\n"),
]


class Checks:
    def __init__(self, arguments, scratch):
        self.arguments, self.scratch, self.failed = arguments, scratch, 0
        self.sample = arguments.sample.read_bytes()

    def fail(self, name, what):
        print(f"FAIL {name}: {what}")
        self.failed += 1

    def directory(self, name):
        path = self.scratch / name
        path.mkdir(parents=True)
        return path

    def install(self, name, library):
        """The zip unpacked into a folder of its own, so libpng.dll is found beside the
        program and not in the working folder. `library` takes the place of the zip's
        libpng.dll; None removes it."""
        folder = self.directory(f"{name}/program")
        with zipfile.ZipFile(self.arguments.zip) as archive:
            archive.extractall(folder)
        if library is not PACKAGED:
            (folder / LIBRARY).unlink()
            if library is not None:
                shutil.copy(library, folder / LIBRARY)
        return folder / self.arguments.program.name

    def run_windows(self, name, prepare, library=PACKAGED):
        program = self.install(name, library)
        work = self.directory(f"{name}/work")
        prepare(work, self.sample)
        result = wine_run(self.arguments.wine, program, work)
        report_stderr(name, result)
        return result, work

    def run_linux(self, name, prepare):
        work = self.directory(f"{name}/linux")
        prepare(work, self.sample)
        return run([str(self.arguments.linux_program)], work), work

    def check_success(self):
        name = "composes the sample"
        result, work = self.run_windows(name, write_input(lambda sample: sample))
        if (result.status, result.out) != (0, b""):
            return self.fail(name, result)
        produced, header = decode((work / OUTPUT).read_bytes())
        if header[2:5] != (8, 6, 0) or header[6] != 0:
            self.fail(name, f"output header {header}")
        source, _ = decode(self.sample)
        expected = compose(source)
        if (produced.width, produced.height) != (expected.width, expected.height):
            return self.fail(name, f"{produced.width}x{produced.height}, not {expected.width}x{expected.height}")
        first_difference(self, name, produced, expected, "the composition")

        linux, linux_work = self.run_linux(name, write_input(lambda sample: sample))
        if (linux.status, linux.out) != (0, b""):
            return self.fail(name, f"Linux program: {linux}")
        first_difference(self, name, produced, decode((linux_work / OUTPUT).read_bytes())[0], "the Linux output")

    def check_replaces_output(self):
        # An existing, longer file is emptied first: no stale bytes may follow the new image.
        name = "replaces an existing output"

        def prepare(directory, sample):
            (directory / INPUT).write_bytes(sample)
            (directory / OUTPUT).write_bytes(b"\xaa" * (4 * len(sample)))

        result, work = self.run_windows(name, prepare)
        if (result.status, result.out) != (0, b""):
            return self.fail(name, result)
        try:
            decode((work / OUTPUT).read_bytes())
        except ValueError as error:
            self.fail(name, error)

    def check_failure(self, failure):
        result, work = self.run_windows(failure.name, failure.prepare)
        line_ok = result.out == failure.line if failure.whole_line else (
            result.out.startswith(failure.line) and result.out.endswith(b"\r\n") and result.out.count(b"\n") == 1)
        if result.status != 1 or not line_ok:
            return self.fail(failure.name, f"{result}, wanted status 1 and {failure.line!r}")
        if failure.name != "output name is a directory" and (work / OUTPUT).exists():
            self.fail(failure.name, "an output file was created")
        linux, _ = self.run_linux(failure.name, failure.prepare)
        if result.out != linux.out.replace(b"\n", b"\r\n") or linux.status != 1:
            self.fail(failure.name, f"Windows {result.out!r}, Linux {linux}")

    def check_zip(self):
        name = "the zip"
        wanted = sorted([self.arguments.program.name, LIBRARY, README, *LICENCES, *DEMO])
        with zipfile.ZipFile(self.arguments.zip) as archive:
            names = sorted(archive.namelist())
            if names != wanted:
                return self.fail(name, f"holds {names}, not {wanted}")
            for binary in (self.arguments.program.name, LIBRARY):
                for fault in header_faults(archive.read(binary)):
                    self.fail(name, f"{binary}: {fault}")
            for fault in manifest_faults(archive.read(self.arguments.program.name)):
                self.fail(name, f"{self.arguments.program.name}: {fault}")
        if self.arguments.zip.stat().st_mtime < self.arguments.program.stat().st_mtime:
            self.fail(name, "is older than the program: run cpack --preset windows")

    def check_library(self, name, library, line):
        result, work = self.run_windows(name, write_input(lambda sample: sample), library)
        if (result.status, result.out) != (1, line):
            self.fail(name, f"{result}, wanted status 1 and {line!r}")
        if (work / OUTPUT).exists():
            self.fail(name, "an output file was created")


def compose(source):
    """Twice the source's size in opaque white, with the source copied, alpha and all, at (50, 50)."""
    width, height = SCALE * source.width, SCALE * source.height
    rgba = bytearray(WHITE * (width * height))
    for y in range(source.height):
        if OFFSET + y >= height:
            break
        count = min(source.width, width - OFFSET)
        at = 4 * ((OFFSET + y) * width + OFFSET)
        rgba[at:at + 4 * count] = source.rgba[4 * y * source.width:4 * (y * source.width + count)]
    return type(source)(width, height, bytes(rgba))


def first_difference(checks, name, produced, wanted, what):
    if produced.rgba == wanted.rgba:
        return
    for y in range(wanted.height):
        for x in range(wanted.width):
            if produced.pixel(x, y) != wanted.pixel(x, y):
                return checks.fail(name, f"pixel ({x}, {y}) is {produced.pixel(x, y).hex()}, "
                                         f"{what} has {wanted.pixel(x, y).hex()}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("wine", "zip", "program", "stub-library", "linux-program", "sample"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    parser.add_argument("--stub-lacks", required=True, help="the one bound name the stub library does not export")
    arguments = parser.parse_args()
    if not arguments.linux_program.is_file():
        print(f"no Linux program at {arguments.linux_program}: scripts/windows builds it")
        return 1
    if not arguments.zip.is_file():
        print(f"no zip at {arguments.zip}: cpack --preset windows makes it")
        return 1
    with tempfile.TemporaryDirectory(prefix="vellir-windows-") as scratch:
        checks = Checks(arguments, Path(scratch))
        checks.check_zip()
        checks.check_success()
        checks.check_replaces_output()
        checks.check_library("no libpng.dll", None, b"Error: Unable to load libpng.dll\r\n")
        # The stub exports every name of the table but the last, so binding gets through all the others.
        checks.check_library(f"libpng.dll without {arguments.stub_lacks}", arguments.stub_library,
                             f"Error: couldn't find {arguments.stub_lacks} in libpng.dll\r\n".encode())
        for failure in FAILURES:
            checks.check_failure(failure)
    cases = 5 + len(FAILURES)
    print(f"{checks.failed} of {cases} cases failed" if checks.failed else f"all {cases} cases passed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
