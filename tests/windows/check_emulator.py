#!/usr/bin/env python3
"""Runs a Windows program through run_under_wine, the emulator of the tests and
the checks, reading its pipes as CTest and the checks do. The program leaves a
program of its own running, as a program that restarts Wine's desktop program
leaves that running, and that one writes to standard error once the first has
ended: the run must end with the first program, with its status and its
standard error, and not wait for the one it left running."""

import argparse
import sys
import tempfile
import time
from pathlib import Path

from wine_run import RUN_UNDER_WINE, run, summary

# Left running by cmd's `start /b`: a quarter of a minute of ping, its output
# discarded, then a line on standard error and a file that says it is done.
LEFT_RUNNING = "@ping -n 15 127.0.0.1 >NUL\r\n@echo written-after-the-end 1>&2\r\n@echo done>done.txt\r\n"
PROGRAM = ["cmd", "/c", "echo written-before-the-end 1>&2 & start /b cmd /c left.cmd & exit 3"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", type=lambda path: Path(path).absolute(), required=True)
    arguments = parser.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vellir-emulator-") as scratch:
        (Path(scratch) / "left.cmd").write_text(LEFT_RUNNING, encoding="ascii")
        result = run([str(RUN_UNDER_WINE), str(arguments.wine), *PROGRAM], scratch)
        if result.status != 3 or b"written-before-the-end" not in result.err:
            print(f"FAIL the program's own status and standard error: {result}, "
                  "wanted status 3 and 'written-before-the-end'")
            failed += 1
        if b"written-after-the-end" in result.err:
            print(f"FAIL the run waited for the program left running: {result}")
            failed += 1
        # The program left running must have run on, or the run above proved nothing.
        deadline = time.monotonic() + 300
        while not (Path(scratch) / "done.txt").exists() and time.monotonic() < deadline:
            time.sleep(1)
        if not (Path(scratch) / "done.txt").exists():
            print("FAIL the program left running never ended")
            failed += 1
    return summary(failed, 3)


if __name__ == "__main__":
    sys.exit(main())
