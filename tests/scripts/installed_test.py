"""scripts/installed.sh's reading of dpkg's status of a package, over made-up
status texts; dpkg itself is never asked."""

import subprocess
import unittest
from pathlib import Path

HELPER = Path(__file__).parents[2] / "scripts" / "installed.sh"

# Each case: dpkg-query's ${Status} lines, one per architecture, and whether
# the package counts as installed.
STATUSES = [
    ("install ok installed", True),
    ("hold ok installed", True),
    ("deinstall ok installed", True),
    ("install ok triggers-pending", True),
    ("install ok triggers-awaited", True),
    ("deinstall ok config-files\ninstall ok installed", True),
    ("install ok unpacked", False),
    ("install ok half-configured", False),
    ("install reinstreq half-installed", False),
    ("deinstall ok config-files", False),
    ("unknown ok not-installed", False),
    ("", False),
]


def installed(status):
    run = subprocess.run(["bash", "-c", 'source "$0" && installed_status "$1"', HELPER, status],
                         capture_output=True, text=True, check=False)
    return run.returncode, run.stderr


class InstalledStatus(unittest.TestCase):
    def test_only_a_package_whose_files_are_configured_counts_as_installed(self):
        for status, wanted in STATUSES:
            with self.subTest(status):
                self.assertEqual(installed(status), (0 if wanted else 1, ""))


if __name__ == "__main__":
    unittest.main()
