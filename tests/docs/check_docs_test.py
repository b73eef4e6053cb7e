#!/usr/bin/env python3
"""The documentation check over small made-up trees: a CMakePresets.json with
one preset of each kind (and a hidden one), two scripts, a folder of sources,
and a README.md, CONTRIBUTING.md and doc/guide.md written for each case."""

import json
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import check_docs

CHECKER = Path(__file__).with_name("check_docs.py")

PRESETS = {
    "version": 6,
    "configurePresets": [{"name": "base", "hidden": True}, {"name": "default", "inherits": "base"}],
    "buildPresets": [{"name": "default", "configurePreset": "default"}],
    "testPresets": [{"name": "default", "configurePreset": "default"}],
    "packagePresets": [{"name": "debian", "configurePreset": "default"}],
    "workflowPresets": [{"name": "everything", "steps": [{"type": "configure", "name": "default"}]}],
}
SCRIPTS = {
    "scripts/test": ("#!/bin/sh\n# scripts/test [--slice] [--with-libpng] [--workers N]\n", 0o755),
    "scripts/helper.py": ("# not for running\n", 0o644),
    "bench/peers.sh": ("#!/bin/sh\n", 0o755),
}
GUIDE = "# The guide\n\n## Tests that skip\n\nSome skip.\n\n## Tests that skip\n\nThe second heading of that name.\n"
CONTRIBUTING = "# Contributing\n\nSee [the guide](doc/guide.md).\n"


def make_tree(root, readme, contributing=CONTRIBUTING, guide=GUIDE):
    (root / "CMakePresets.json").write_text(json.dumps(PRESETS))
    for name, (text, mode) in SCRIPTS.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        path.chmod(mode)
    (root / "src/canvas").mkdir(parents=True)
    (root / "src/canvas/canvas.h").write_text("")
    (root / "doc").mkdir()
    for name, text in (("README.md", readme), ("CONTRIBUTING.md", contributing), ("doc/guide.md", guide)):
        if text is not None:
            (root / name).write_text(text)


def check(readme, **documents):
    """The checker's status and lines over a tree with these documents, and
    the names of the files at the tree's top afterwards."""
    with tempfile.TemporaryDirectory(prefix="vellir-docs-") as scratch:
        root = Path(scratch)
        make_tree(root, readme, **documents)
        run = subprocess.run([sys.executable, "-B", CHECKER, "--root", root], capture_output=True, text=True,
                             check=False)
        return run.returncode, run.stdout.splitlines(), sorted(path.name for path in root.iterdir())


def looked_up(readme, **documents):
    """The checker's findings over a tree with these documents, and what it
    looked up there, each as (kind, document, text)."""
    with tempfile.TemporaryDirectory(prefix="vellir-docs-") as scratch:
        root = Path(scratch)
        make_tree(root, readme, **documents)
        checker = check_docs.Checker(root)
        findings = [str(finding) for finding in checker.run()]
        return findings, {(checked.kind, checked.document, checked.text) for checked in checker.checked}


def block(text, info="sh"):
    return f"```{info}\n{text}\n```\n"


# Everything the checker accepts, in one README.
ACCEPTED = ("# Title\n\n![picture](src/canvas/canvas.h) and [the guide](doc/guide.md#tests-that-skip-1),\n"
            "[a folder](src/canvas/), [up here](#title), [elsewhere](https://example.org/x#y), [ref][r].\n\n"
            "[r]: CONTRIBUTING.md#contributing\n\n"
            "Run `scripts/test --slice`, `bench/peers.sh 5`, `ctest --preset default -N`, look in `src/*/canvas.h`,\n"
            "any of `scripts/…` or `tests/<folder>/`.\n\n"
            + block("cmake --preset default -DX=ON\ncmake --build --preset default -j \"$(nproc)\"\n"
                    "ctest --preset=default -R 'Clip\\.'\ncpack --preset debian\ncmake --workflow --preset everything\n"
                    "cd build && env A=1 ../scripts/test || true\n"
                    "scripts/test \\\n  --workers 2   # a comment naming scripts/gone\n"
                    "scripts/test --with-libpng &&\n  ./bench/peers.sh")
            + block("$ scripts/test --workers 4\noutput that names scripts/gone\n", "console")
            + block("cmake --preset nothing-checked-here", "cmake")
            + block("Error: file 'blinded.png' not found", "text"))


# Some of what the checker must look up in ACCEPTED, one of each kind of
# place: proof that it read them, however many others the documents hold.
LOOKED_UP = {
    ("command", "README.md", "scripts/test --slice"),  # in a span
    ("command", "README.md", "ctest --preset default -N"),
    ("command", "README.md", "ctest --preset=default -R Clip\\."),  # in a block
    ("command", "README.md", "../scripts/test"),  # after cd, && and env with a variable
    ("command", "README.md", "scripts/test --workers 2"),  # a line continued by a backslash, without its comment
    ("command", "README.md", "./bench/peers.sh"),  # on the line after a trailing &&
    ("command", "README.md", "scripts/test --workers 4"),  # after a console prompt
    ("link", "README.md", "src/canvas/canvas.h"),  # a picture
    ("link", "README.md", "doc/guide.md#tests-that-skip-1"),
    ("link", "README.md", "#title"),
    ("link", "README.md", "CONTRIBUTING.md#contributing"),  # a reference
    ("link", "CONTRIBUTING.md", "doc/guide.md"),
    ("path", "README.md", "src/*/canvas.h"),
}
# What ACCEPTED names where the checker must not look: a console block's
# output, a comment, blocks of other languages, an external link, a placeholder path.
NOT_LOOKED_UP = ("scripts/gone", "nothing-checked-here", "blinded.png", "https:", "tests/<folder>/")


class Accepted(unittest.TestCase):
    def test_documents_that_name_what_exists_pass(self):
        status, lines, _ = check(ACCEPTED)
        self.assertEqual(status, 0, lines)
        self.assertEqual(len(lines), 1, lines)
        summary = re.escape("documents name only what exists: README.md, CONTRIBUTING.md, doc/guide.md (")
        self.assertRegex(lines[0], summary + r"\d+ commands, \d+ links, \d+ paths, 0 safe blocks run\)$")

    def test_the_checker_looks_at_each_kind_of_place_and_only_there(self):
        findings, checked = looked_up(ACCEPTED)
        self.assertEqual(findings, [])
        self.assertLessEqual(LOOKED_UP, checked, sorted(checked))
        for name in NOT_LOOKED_UP:
            with self.subTest(name):
                self.assertEqual([item for item in checked if name in item[2]], [])


# Each case: a README.md that names something that is not there, and the line the checker prints.
REFUSED = [
    ("a missing script in a block", block("scripts/tset"), "README.md:2: scripts/tset does not exist"),
    ("a missing script after cd and &&", block("cd x && bench/gone.sh"), "README.md:2: bench/gone.sh does not exist"),
    ("a missing script in a span", "Run `scripts/tset --slice`.\n", "README.md:1: scripts/tset does not exist"),
    ("a script that cannot run", block("scripts/helper.py"), "README.md:2: scripts/helper.py is not executable"),
    ("an option the script does not know", block("scripts/test --slise"),
     "README.md:2: scripts/test knows no option --slise"),
    ("an option in brackets in a span", "`scripts/test [--no-updates]`\n",
     "README.md:1: scripts/test knows no option --no-updates"),
    ("an option cut short", block("scripts/test --slic"), "README.md:2: scripts/test knows no option --slic"),
    ("an option cut short at a hyphen", "`scripts/test --with`\n", "README.md:1: scripts/test knows no option --with"),
    ("a missing configure preset", block("cmake --preset sanitize"),
     "README.md:2: cmake: no configure preset 'sanitize' in CMakePresets.json (there are: default)"),
    ("a hidden configure preset", block("cmake --preset base"),
     "README.md:2: cmake: no configure preset 'base' in CMakePresets.json (there are: default)"),
    ("a package preset given to the build", block("cmake --build --preset debian"),
     "README.md:2: cmake: no build preset 'debian' in CMakePresets.json (there are: default)"),
    ("a missing test preset after a continued line", block("true \\\n  && ctest --preset=windows"),
     "README.md:2: ctest: no test preset 'windows' in CMakePresets.json (there are: default)"),
    ("a configure preset given to cpack", block("cpack --preset default"),
     "README.md:2: cpack: no package preset 'default' in CMakePresets.json (there are: debian)"),
    ("a missing workflow preset", block("cmake --workflow all"),
     "README.md:2: cmake: no workflow preset 'all' in CMakePresets.json (there are: everything)"),
    ("a preset in a span", "`ctest --preset windows -N`\n",
     "README.md:1: ctest: no test preset 'windows' in CMakePresets.json (there are: default)"),
    ("a preset in a console block", block("$ cpack --preset zip", "console"),
     "README.md:2: cpack: no package preset 'zip' in CMakePresets.json (there are: debian)"),
    ("a source path in a span", "The canvas is in `src/canvs/`.\n", "README.md:1: src/canvs/ does not exist"),
    ("a link to a missing file", "See [the guide](doc/gide.md).\n", "README.md:1: link 'doc/gide.md' leads nowhere"),
    ("a missing picture", "| ![in](examples/in.png) |\n", "README.md:1: link 'examples/in.png' leads nowhere"),
    ("a link out of the repository", "[notes](../notes.md)\n", "README.md:1: link '../notes.md' leads out of the repository"),
    ("a reference to a missing file", "[r]: doc/gone.md\n", "README.md:1: link 'doc/gone.md' leads nowhere"),
    ("an anchor of another document", "[skips](doc/guide.md#tests-that-skip-2)\n",
     "README.md:1: link 'doc/guide.md#tests-that-skip-2': doc/guide.md has no heading with the anchor "
     "#tests-that-skip-2"),
    ("an anchor of its own", "# Title\n\n[up](#titel)\n",
     "README.md:3: link '#titel': README.md has no heading with the anchor #titel"),
    ("an unreadable command", block("echo 'unclosed"),
     "README.md:2: cannot read the command (No closing quotation): echo 'unclosed"),
]


class Refused(unittest.TestCase):
    def test_each_name_of_what_is_not_there_is_reported_where_it_stands(self):
        for label, readme, wanted in REFUSED:
            with self.subTest(label):
                status, lines, _ = check(readme)
                self.assertEqual((status, lines), (1, [wanted]))

    def test_every_place_is_reported_not_only_the_first(self):
        status, lines, _ = check("[a](gone.md)\n", contributing="`scripts/gone`\n",
                                 guide=block("cmake --preset gone"))
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["README.md:1: link 'gone.md' leads nowhere",
                                 "CONTRIBUTING.md:1: scripts/gone does not exist",
                                 "doc/guide.md:2: cmake: no configure preset 'gone' in CMakePresets.json "
                                 "(there are: default)"])

    def test_places_are_reported_in_the_order_of_their_lines(self):
        status, lines, _ = check("`scripts/one`\n" + block("scripts/two") + "`scripts/three`\n")
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["README.md:1: scripts/one does not exist", "README.md:3: scripts/two does not exist",
                                 "README.md:5: scripts/three does not exist"])

    def test_a_missing_document_is_reported(self):
        status, lines, _ = check("# Title\n", contributing=None)
        self.assertEqual((status, lines), (1, ["CONTRIBUTING.md is missing"]))


class SafeBlocks(unittest.TestCase):
    def test_safe_blocks_run_from_the_top_of_the_tree(self):
        status, lines, files = check(block("test -x scripts/test\ntouch ran-safely", "sh safe"))
        self.assertEqual(status, 0, lines)
        self.assertIn("1 safe blocks run", lines[0])
        self.assertIn("ran-safely", files)

    def test_a_failing_safe_block_is_reported_with_its_output(self):
        status, lines, _ = check("# Title\n\n" + block("echo before\nfalse\necho after", "sh safe"))
        self.assertEqual((status, lines), (1, ["README.md:3: the safe block failed with status 1: before"]))

    def test_other_blocks_are_not_run(self):
        status, lines, files = check(block("touch ran-unasked\nfalse") + block("touch ran-unasked", "console"))
        self.assertEqual(status, 0, lines)
        self.assertNotIn("ran-unasked", files)


if __name__ == "__main__":
    unittest.main()
