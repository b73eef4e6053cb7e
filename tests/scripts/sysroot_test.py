"""scripts/sysroot with a package planted in its list that no archive holds:
it must fail, with a status that is neither success (0) nor the skip that is
kept for files the archives list and do not hold (3), and name the package.
It runs a copy of the script from another folder than the tree's top, by a
relative path, as `../scripts/sysroot i386` from build/ would. apt fetches
the i386 package lists into the copy's own tree; nothing is downloaded past
them, since the planted name stops it before."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77
PLANTED = "vellir-no-such-package"
ARCH = "i386"


def skip(why):
    print(f"skipped: {why}")
    sys.exit(SKIP)


def main():
    scripts = Path(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        top = Path(scratch)
        (top / "scripts").mkdir()
        (top / "build").mkdir()
        text = (scripts / "sysroot").read_text()
        planted, count = re.subn(r"^packages=\((.*)\)$", rf"packages=(\1 {PLANTED})", text, flags=re.M)
        if count != 1:
            print("scripts/sysroot has no one line `packages=(...)` to plant a name in")
            return 1
        (top / "scripts" / "sysroot").write_text(planted)
        shutil.copy(scripts / "install-missing", top / "scripts" / "install-missing")
        for name in ("sysroot", "install-missing"):
            (top / "scripts" / name).chmod(0o755)
        if os.geteuid() != 0:
            missing = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "g++-i686-linux-gnu", "qemu-user"],
                                     capture_output=True, text=True).stdout.count("install ok installed") != 2
            if missing:
                skip("g++-i686-linux-gnu or qemu-user is not installed, and only root may install them")
        run = subprocess.run(["../scripts/sysroot", ARCH], cwd=top / "build", capture_output=True, text=True)
        said = run.stdout + run.stderr
        if run.returncode != 0 and "no archive of the machine's sources answered" in said:
            skip("no archive of the machine's apt sources answered:\n" + said)
        print(said)
        if run.returncode in (0, 3):
            print(f"scripts/sysroot ended with status {run.returncode} over a package that no archive holds")
            return 1
        if PLANTED not in said:
            print(f"scripts/sysroot failed with status {run.returncode} without naming {PLANTED}")
            return 1
        if (top / "build" / "sysroot" / ARCH).exists():
            print(f"scripts/sysroot left a tree for {ARCH} behind")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
