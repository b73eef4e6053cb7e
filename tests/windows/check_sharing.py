#!/usr/bin/env python3
"""Runs the sharing probe under Wine in a fresh folder. It holds files open as
the program does and tries second handles on them; Windows enforces share
modes between handles, which Linux does not, so this is checked only here."""

import sys
import tempfile

from wine_run import report_stderr, start_probe_check, wine_run


def main():
    arguments = start_probe_check()
    with tempfile.TemporaryDirectory(prefix="vellir-sharing-") as scratch:
        result = wine_run(arguments.wine, arguments.probe, scratch)
    report_stderr("sharing probe", result)
    lines = result.out.decode(errors="replace").splitlines()
    print("\n".join(lines))
    if result.status != 0 or not lines or any(not line.startswith("ok ") for line in lines):
        print(f"FAIL: status {result.status}")
        return 1
    print(f"all {len(lines)} checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
