"""cmake/CPackSourceDate.cmake over small trees: a checkout gives the package
its last commit's time; where that time cannot be had the warning names why:
git cannot be run, git refuses the tree, the tree is no checkout (also one
unpacked inside another repository), or it has no commit yet."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CMAKE = sys.argv.pop(1)
READER = Path(__file__).parents[2] / "cmake" / "CPackSourceDate.cmake"
# A commit needs a name and an address; the machine's git may know none.
GIT = ["git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid", "-c", "init.defaultBranch=main"]
COMMIT_TIME = "1700000000"
STAMPS = "the package has the build's time stamps"


def git(folder, *words):
    subprocess.run([*GIT, *words], cwd=folder, check=True, capture_output=True,
                   env=dict(os.environ, GIT_COMMITTER_DATE=f"@{COMMIT_TIME} +0000"))


def read_date(source, path=None):
    """The SOURCE_DATE_EPOCH that the reader sets for `source`, and its warning
    as one line."""
    with tempfile.NamedTemporaryFile("w", suffix=".cmake") as script:
        script.write(f'include("{READER}")\nmessage(NOTICE "epoch=$ENV{{SOURCE_DATE_EPOCH}}")\n')
        script.flush()
        environment = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
        if path is not None:
            environment["PATH"] = path
        run = subprocess.run([CMAKE, f"-DCPACK_VELLIR_SOURCE_DIR={source}", "-P", script.name], env=environment,
                             capture_output=True, text=True, check=True)
    said = " ".join(run.stderr.split())
    return re.search(r"epoch=(\S*)", said).group(1), re.sub(r" ?(epoch=|Call Stack).*", "", said)


class SourceDate(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="vellir-source-date-")
        self.addCleanup(scratch.cleanup)
        self.scratch = Path(scratch.name)

    def tree(self, name):
        tree = self.scratch / name
        tree.mkdir(parents=True)
        (tree / "CMakeLists.txt").write_text("")
        return tree

    def test_a_checkout_gives_its_last_commit_s_time_and_no_warning(self):
        tree = self.tree("checkout")
        git(tree, "init", "-q")
        git(tree, "add", ".")
        git(tree, "commit", "-q", "-m", "tree")
        self.assertEqual(read_date(tree), (COMMIT_TIME, ""))

    def test_each_tree_without_a_time_gets_its_own_cause(self):
        checkout = self.tree("checkout")
        git(checkout, "init", "-q")
        git(checkout, "add", ".")
        git(checkout, "commit", "-q", "-m", "tree")
        empty = self.tree("empty")
        git(empty, "init", "-q")
        outer = self.tree("outer")
        git(outer, "init", "-q")
        git(outer, "add", ".")
        git(outer, "commit", "-q", "-m", "outer")
        cases = [
            # The system's reason, as CMake words it: capitalised by 3.25, not by 3.31.
            ("a checkout where git cannot be run", checkout, "/nonexistent",
             r"git cannot be run \([Nn]o such file or directory; install git\), so the last commit's time is not known"),
            ("a tree without git", self.tree("plain"), None, re.escape(f"{self.scratch}/plain is not a git checkout")),
            ("a tarball inside another repository", self.tree("outer/unpacked"), None,
             re.escape(f"{self.scratch}/outer/unpacked is not a git checkout")),
            ("a checkout without a commit", empty, None, re.escape(f"git gives no last commit of {empty} (fatal: ")),
        ]
        for label, source, path, cause in cases:
            with self.subTest(label):
                epoch, warning = read_date(source, path)
                self.assertEqual(epoch, "")
                self.assertTrue(warning.startswith("CMake Warning at "), warning)
                self.assertRegex(warning, cause)
                self.assertTrue(warning.endswith(STAMPS), warning)


if __name__ == "__main__":
    unittest.main()
