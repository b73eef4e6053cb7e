#!/usr/bin/env python3
"""Runs shellcheck over every shell script of the tree: each file whose first
line starts it with sh, bash or dash, whatever its name, and each file that
is sourced rather than run (named *.sh, or saying its shell to shellcheck
with a "# shellcheck shell=" line). Build folders and git's own are left out.

  check_shell_scripts.py --root DIR
      prints the scripts it checked, or shellcheck's findings (and exits 1);
      exits 77, naming shellcheck, where shellcheck is not installed."""

import argparse
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

NOT_INSTALLED = 77
SHEBANG = re.compile(rb"#!\s*(?:\S*/)?(?:env\s+(?:-\S+\s+)*)?(?:sh|bash|dash)(?:\s|$)")
SHELL_DIRECTIVE = re.compile(rb"^#\s*shellcheck\s+shell=", re.M)
LEFT_OUT = {".git", "build", "__pycache__"}


def is_shell_script(path):
    with path.open("rb") as file:
        head = file.read(4096)
    return bool(SHEBANG.match(head)) or path.suffix == ".sh" or bool(SHELL_DIRECTIVE.search(head))


def shell_scripts(root):
    found = []
    for folder, folders, files in os.walk(root):
        # Never entered: a build folder may hold whole systems, their /proc mounted among them.
        folders[:] = [name for name in folders if name not in LEFT_OUT]
        for name in files:
            path = Path(folder, name)
            if path.is_file() and not path.is_symlink() and is_shell_script(path):
                found.append(path.relative_to(root))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, required=True)
    root = parser.parse_args().root.resolve()
    shellcheck = shutil.which("shellcheck")
    if shellcheck is None:
        print("shellcheck is not installed (scripts/setup installs it): no script was checked")
        return NOT_INSTALLED
    scripts = shell_scripts(root)
    if not scripts:
        print(f"no shell script found under {root}")
        return 1
    # -x follows the files that a script sources, as it names them.
    run = subprocess.run([shellcheck, "-x", "--", *map(str, scripts)], cwd=root, capture_output=True, text=True,
                         check=False)
    if run.returncode != 0:
        print(run.stdout + run.stderr)
        return 1
    print(f"shellcheck finds nothing in {len(scripts)} scripts: {', '.join(map(str, scripts))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
