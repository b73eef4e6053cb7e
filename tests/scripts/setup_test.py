"""scripts/setup's exit statuses, one meaning each, over a made-up tree with
its own setup, setup-program and setup-package and a stand-in for
scripts/install-missing that ends with the status a case gives it and
leaves a mark: its 2, packages missing and the user not root, is 3 here,
where 2 is a usage error, which installs nothing."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).parents[2]
STAND_IN = "#!/bin/sh\necho \"$*\" >>\"$(dirname \"$0\")/../asked\"\nexit \"$INSTALL_STATUS\"\n"

# Each case: setup's arguments, the stand-in's status, and setup's.
CASES = [
    ("all installed", ["--native"], 0, 0),
    ("packages missing, not root", ["--native"], 2, 3),
    ("packages missing, not root, for the whole check", [], 2, 3),
    ("apt failed", ["--native"], 1, 1),
    ("apt failed otherwise", ["--native"], 100, 1),
]


def setup(arguments, install_status):
    """setup's status and standard error, and whether it asked for packages."""
    with tempfile.TemporaryDirectory(prefix="vellir-setup-") as scratch:
        scripts = Path(scratch) / "scripts"
        scripts.mkdir()
        for name in ("setup", "setup-program", "setup-package"):
            shutil.copy2(ROOT / "scripts" / name, scripts / name)
        (scripts / "install-missing").write_text(STAND_IN)
        (scripts / "install-missing").chmod(0o755)
        run = subprocess.run([scripts / "setup", *arguments], env=dict(os.environ, INSTALL_STATUS=str(install_status)),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60, check=False)
        return run.returncode, run.stderr, (Path(scratch) / "asked").exists()


class SetupStatus(unittest.TestCase):
    def test_each_status_of_the_install_has_one_of_setup(self):
        for label, arguments, install_status, wanted in CASES:
            with self.subTest(label):
                status, err, asked = setup(arguments, install_status)
                self.assertEqual((status, asked), (wanted, True), err)

    def test_a_usage_error_is_2_and_installs_nothing(self):
        self.assertEqual(setup(["--nativ"], 0), (2, "usage: scripts/setup [--native]\n", False))


if __name__ == "__main__":
    unittest.main()
