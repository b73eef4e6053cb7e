"""A clone of the tree's last commit made with core.autocrlf=true, a habit
from Windows, has every file as the tree holds it: a script with CR LF lines
cannot start ("/usr/bin/env: 'bash\\r'"), and the tests read their expected
texts byte for byte. Outside a git checkout of the tree (a tarball) there is
no history to clone, and the test skips, saying so."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).parents[2]
SKIPPED = 77


def git(*words, folder=ROOT):
    return subprocess.run(["git", "-C", folder, *words], capture_output=True, text=True, check=False)


class LineEndings(unittest.TestCase):
    def test_a_clone_with_autocrlf_has_no_file_with_cr_lf_lines(self):
        with tempfile.TemporaryDirectory(prefix="vellir-clone-") as scratch:
            clone = Path(scratch) / "clone"
            made = git("clone", "-q", "--no-hardlinks", "-c", "core.autocrlf=true", str(ROOT), str(clone))
            self.assertEqual(made.returncode, 0, made.stderr)
            listed = git("ls-files", "--eol", folder=clone)
            self.assertEqual(listed.returncode, 0, listed.stderr)
            # Each line: the index's line endings, the working file's, the attributes, a tab and the path.
            converted = [line.split("\t", 1)[1] for line in listed.stdout.splitlines()
                         if line.split()[1] == "w/crlf"]
            self.assertEqual(converted, [], "checked out with CR LF lines")


if __name__ == "__main__":
    top = git("rev-parse", "--show-toplevel")
    if top.returncode != 0 or Path(top.stdout.strip()).resolve() != ROOT.resolve():
        print(f"skipped: {ROOT} is not a git checkout of its own, so there is nothing to clone")
        sys.exit(SKIPPED)
    unittest.main()
