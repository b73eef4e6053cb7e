#!/usr/bin/env python3
"""Raises each kind of fault in a small Windows program that has installed the
platform's fault interception, and reads the one report line it leaves on
standard output. Ordinary C++ exceptions must pass unreported, and so must
a system exception that the library raising it handles itself. It also reads
what the interception set: no dialog box for a critical error, a fault or a
missing file (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX |
SEM_NOOPENFILEERRORBOX), and 64 KiB of stack kept for an overflow's report."""

import sys
import tempfile

from wine_run import report_stderr, probe_check_arguments, summary, wine_run

CASES = [
    ("none", 0, b""),
    ("caught-exception", 0, b""),
    # Raised and handled by the library that raised it: a first-chance handler
    # would take it for a fault, an unhandled-exception filter never sees it.
    ("handled-exception", 0, b"raised and handled 1\r\n"),
    ("integer-divide", 1, b"Error: Integer Divide by Zero\r\n"),
    ("float-divide", 1, b"Error: Float Divide by Zero\r\n"),
    ("access-violation", 1, b"Error: Access Violation\r\n"),
    ("stack-overflow", 1, b"Error: Stack Overflow\r\n"),
    ("other", 1, b"Error: Win32 Exception\r\n"),
    ("illegal-instruction", 1, b"Error: Win32 Exception\r\n"),
    ("abort", 1, b"Error: Win32 Exception\r\n"),
    ("uncaught-exception", 1, b"Error: Win32 Exception\r\n"),
    ("error-mode", 0, b"error mode 0x8003\r\n"),
    ("stack-guarantee", 0, b"stack guarantee 65536\r\n"),
]


def main():
    arguments = probe_check_arguments()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vellir-faults-") as scratch:
        for fault, status, line in CASES:
            result = wine_run(arguments.wine, arguments.probe, scratch, fault)
            report_stderr(fault, result)
            if (result.status, result.out) != (status, line):
                print(f"FAIL {fault}: {result}, wanted status {status} and {line!r}")
                failed += 1
    return summary(failed, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
