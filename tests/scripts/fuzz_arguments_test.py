"""scripts/fuzz reads all its arguments before it installs or builds
anything: an option it does not know, an option without its value and a
count that is no positive whole number each end it at once, with its usage
line and status 2. A copy of the script runs in a tree of its own whose
scripts/setup is a stand-in that leaves a mark and stops the run, so that a
case shows whether the script got as far as setting up."""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPTS = Path(sys.argv.pop(1))
# The stand-in's status, which no step before it gives.
SETUP_REACHED = 7

REFUSED = {
    "an option mistyped": ["--slcie"],
    "an option cut short": ["--slic"],
    "--workers without its value": ["--workers"],
    "--workers given an option for its value": ["--workers", "--slice"],
    "--workers given a word": ["--workers", "two"],
    "--workers given no worker": ["--workers", "0"],
    "seconds that are no number": ["five"],
    "seconds that are negative": ["300", "-1"],
    "seconds with a unit": ["60s"],
}
ACCEPTED = {
    "nothing": [],
    "the slice": ["--slice"],
    "seconds, workers and libpng": ["--with-libpng", "60", "--workers", "4"],
}


def run_fuzz(arguments):
    """The copy's status and standard error, and whether it reached setup."""
    with tempfile.TemporaryDirectory(prefix="vellir-fuzz-arguments-") as scratch:
        top = Path(scratch)
        (top / "scripts").mkdir()
        shutil.copy2(SCRIPTS / "fuzz", top / "scripts" / "fuzz")
        setup = top / "scripts" / "setup"
        setup.write_text(f"#!/bin/sh\ntouch \"$(dirname \"$0\")/../setup-ran\"\nexit {SETUP_REACHED}\n")
        setup.chmod(0o755)
        run = subprocess.run([top / "scripts" / "fuzz", *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=60, check=False)
        return run.returncode, run.stderr, (top / "setup-ran").exists()


class Arguments(unittest.TestCase):
    def test_a_bad_argument_ends_the_run_before_setup_with_status_2(self):
        for label, arguments in REFUSED.items():
            with self.subTest(label):
                status, err, set_up = run_fuzz(arguments)
                self.assertEqual(status, 2, err)
                self.assertRegex(err, r"^usage: scripts/fuzz ")
                self.assertFalse(set_up)

    def test_good_arguments_go_on_to_setup(self):
        for label, arguments in ACCEPTED.items():
            with self.subTest(label):
                status, err, set_up = run_fuzz(arguments)
                self.assertEqual((status, set_up), (SETUP_REACHED, True), err)


if __name__ == "__main__":
    unittest.main()
