#!/usr/bin/env python3
"""Runs the zip's demo.cmd under Wine's cmd, as a user would run it from
another folder: as shipped it must end with status 0, and with the expected
blah.png changed, or the program unable to run, with status 1 and a line
saying what differs."""

import argparse
import sys
import tempfile
import zipfile
from dataclasses import dataclass
from pathlib import Path

from wine_run import RUN_UNDER_WINE, report_stderr, run, summary

EXPECTED, LIBRARY = "blah.png", "libpng.dll"


def flip_byte(folder, at):
    path = folder / EXPECTED
    data = bytearray(path.read_bytes())
    data[at] ^= 0xFF
    path.write_bytes(data)


def lengthen(folder):
    path = folder / EXPECTED
    path.write_bytes(path.read_bytes() + b"\0")


@dataclass
class Case:
    name: str
    change: object
    status: int
    # How a line of the demo's begins, from the size of the shipped blah.png.
    line: object


CASES = [
    Case("as shipped", lambda folder: None, 0, lambda size: b"demo: blah.png is the expected one"),
    Case("expected file changed", lambda folder: flip_byte(folder, 1000), 1,
         lambda size: b"demo: blah.png differs from the expected blah.png at byte 1000"),
    Case("expected file a byte longer", lengthen, 1,
         lambda size: f"demo: blah.png has {size} bytes, the expected blah.png {size + 1}".encode()),
    Case("program cannot run", lambda folder: (folder / LIBRARY).unlink(), 1,
         lambda size: b"demo: vellir-compose.exe ended with status 1; its files are in "),
]


def main():
    parser = argparse.ArgumentParser()
    for option in ("wine", "zip"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    arguments = parser.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vellir-demo-") as scratch:
        for number, case in enumerate(CASES):
            folder, elsewhere = Path(scratch) / f"{number}/zip", Path(scratch) / f"{number}/elsewhere"
            with zipfile.ZipFile(arguments.zip) as archive:
                archive.extractall(folder)
            elsewhere.mkdir()
            size = (folder / EXPECTED).stat().st_size
            case.change(folder)
            line = case.line(size)
            result = run([str(RUN_UNDER_WINE), str(arguments.wine), "cmd", "/c", str(folder / "demo.cmd")], elsewhere)
            report_stderr(case.name, result)
            lines = result.out.splitlines()
            if result.status != case.status or not any(shown.startswith(line) for shown in lines):
                print(f"FAIL {case.name}: {result}, wanted status {case.status} and a line {line!r}")
                failed += 1
    return summary(failed, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
