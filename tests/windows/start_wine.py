#!/usr/bin/env python3
"""Creates or updates the Wine prefix before the checks share it, so that they
do not race to create it."""

import argparse
import os
import sys
from pathlib import Path

from wine_run import start_wine_session


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", type=lambda path: Path(path).absolute(), required=True)
    arguments = parser.parse_args()
    start_wine_session(arguments.wine, create_prefix=True)
    # The registry reaches the disk only when the server saves it; the Windows folder is there at once.
    windows = Path(os.environ["WINEPREFIX"]) / "drive_c" / "windows"
    if not windows.is_dir():
        print(f"Wine made no prefix: {windows} is missing")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
