"""scripts/format-check over small trees: a git checkout with files git does
not track, a tree without git, one unpacked inside another repository, and
one it is run in with CDPATH exported, as every script finds its tree.
Where the installed clang-format is not the tree's version the script checks
nothing, and the test skips with its words."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).parents[2]
SKIPPED = 77
LAID_OUT = "int x;\n"
NOT_LAID_OUT = "int  x ;\n"
# A commit needs a name and an address; the machine's git may know none.
GIT = ["git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid", "-c", "init.defaultBranch=main"]


def write_files(tree, files):
    for name, text in files.items():
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        (tree / name).write_text(text)


def make_tree(tree, files):
    (tree / "scripts").mkdir(parents=True)
    shutil.copy2(ROOT / "scripts" / "format-check", tree / "scripts")
    shutil.copy2(ROOT / ".clang-format", tree)
    write_files(tree, files)


def git(folder, *words):
    subprocess.run([*GIT, *words], cwd=folder, check=True, capture_output=True)


def format_check(tree, **options):
    run = subprocess.run([tree / "scripts" / "format-check"], capture_output=True, text=True, check=False, **options)
    return run.returncode, run.stdout + run.stderr


def all_laid_out(count):
    return 0, f"scripts/format-check: all {count} C++ files are laid out as clang-format 14 lays them out\n"


class FormatCheck(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="vellir-format-"))
        self.addCleanup(shutil.rmtree, self.scratch)

    def test_a_file_git_does_not_track_is_checked_and_an_ignored_one_is_not(self):
        tree = self.scratch / "tree"
        make_tree(tree, {"src/kept.cpp": LAID_OUT, ".gitignore": "/build/\n"})
        git(tree, "init", "-q")
        git(tree, "add", ".")
        git(tree, "commit", "-q", "-m", "tree")
        write_files(tree, {"build/made.cpp": NOT_LAID_OUT, "src/new.cpp": NOT_LAID_OUT})
        status, said = format_check(tree)
        self.assertEqual(status, 1, said)
        self.assertIn("src/new.cpp", said)
        self.assertNotIn("build/made.cpp", said)

    def test_a_tree_without_git_has_the_files_found_outside_build(self):
        for inside_another_repository in (False, True):
            with self.subTest(inside_another_repository=inside_another_repository):
                outer = self.scratch / ("outer" if inside_another_repository else "plain")
                outer.mkdir()
                if inside_another_repository:
                    git(outer, "init", "-q")
                tree = outer / "tree"
                make_tree(tree, {"src/kept.cpp": LAID_OUT, "build/made.cpp": NOT_LAID_OUT})
                self.assertEqual(format_check(tree), all_laid_out(1))
                write_files(tree, {"src/drifted.h": NOT_LAID_OUT})
                status, said = format_check(tree)
                self.assertEqual(status, 1, said)
                self.assertIn("src/drifted.h", said)

    def test_run_by_a_relative_path_it_finds_its_tree_whatever_cdpath_holds(self):
        # A folder on CDPATH with a scripts/ folder of its own would take the cd.
        tree = self.scratch / "tree"
        make_tree(tree, {"src/kept.cpp": LAID_OUT})
        elsewhere = self.scratch / "elsewhere"
        write_files(elsewhere, {"scripts/drifted.cpp": NOT_LAID_OUT})
        run = subprocess.run(["scripts/format-check"], cwd=tree, env=dict(os.environ, CDPATH=str(elsewhere)),
                             capture_output=True, text=True, check=False)
        self.assertEqual((run.returncode, run.stdout + run.stderr), all_laid_out(1))


def skip_unless_checkable():
    """Ends the test with CTest's skip status where format-check says it checks nothing here."""
    with tempfile.TemporaryDirectory(prefix="vellir-format-") as scratch:
        tree = Path(scratch)
        make_tree(tree, {"src/kept.cpp": LAID_OUT})
        status, said = format_check(tree)
        if status == 3:
            print(said, end="")
            sys.exit(SKIPPED)


if __name__ == "__main__":
    skip_unless_checkable()
    unittest.main()
