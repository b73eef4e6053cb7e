#!/usr/bin/env python3
"""The layering checker over small made-up trees: three libraries, where
`high` links `middle` and `middle` links `low`, each in a folder of its own
under src/ but for `twin`, which shares `low`'s folder and is linked by
nobody; and a header that no library lists."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).with_name("check_layers.py")

LIBRARIES = {
    "low": ("src/low", ["low.cpp", "low.h"], []),
    "twin": ("src/low", ["twin.cpp", "twin.h"], []),
    "middle": ("src/middle", ["middle.cpp", "middle.h"], ["low", "dl"]),
    "high": ("src/high", ["high.cpp", "high.h"], ["middle"]),
}
UNLISTED = "src/middle/stray.h"


def make_tree(root, includes):
    """The libraries above under `root`, each file holding the includes given for
    it, and the rule files the build would write for them."""
    for name, (folder, sources, links) in LIBRARIES.items():
        for source in sources:
            path = root / folder / source
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{include}"\n' for include in includes.get(f"{folder}/{source}", [])))
        rules = root / "rules" / f"{name}.rules"
        rules.parent.mkdir(exist_ok=True)
        rules.write_text(f"name={name}\ndir={root / folder}\nsources={';'.join(sources)}\n"
                         f"links={';'.join(links)}\nincludes={root / 'src'};/usr/include\n")
    (root / UNLISTED).write_text("")


def run_checker(root):
    run = subprocess.run([sys.executable, CHECKER, "--rules", root / "rules", "--source-root", root],
                         capture_output=True, text=True, check=False)
    return run.returncode, run.stdout.splitlines()


def check(includes):
    with tempfile.TemporaryDirectory(prefix="vellir-layers-") as scratch:
        make_tree(Path(scratch), includes)
        return run_checker(Path(scratch))


class CheckLayers(unittest.TestCase):
    def test_own_and_linked_headers_pass(self):
        status, lines = check({
            "src/high/high.cpp": ["high/high.h", "middle/middle.h", "high.h"],
            "src/middle/middle.h": ["low/low.h"],
            "src/low/twin.cpp": ["low/twin.h"],
        })
        self.assertEqual(status, 0, lines)
        self.assertEqual(lines, ["layers kept by high, low, middle, twin"])

    def test_each_breach_names_its_file_and_line(self):
        cases = [
            ("an upper layer", {"src/low/low.h": ["high/high.h"]},
             'src/low/low.h:1: low includes "high/high.h" of high, which it does not link (it links nothing of ours)'),
            ("a layer reached only through another",
             {"src/high/high.cpp": ["high/high.h", "middle/middle.h", "low/low.h"]},
             'src/high/high.cpp:3: high includes "low/low.h" of low, which it does not link (it links middle)'),
            ("a neighbour in the same folder", {"src/low/low.cpp": ["low/twin.h"]},
             'src/low/low.cpp:1: low includes "low/twin.h" of twin, which it does not link (it links nothing of ours)'),
            ("a neighbour beside the file", {"src/low/low.cpp": ["twin.h"]},
             'src/low/low.cpp:1: low includes "twin.h" of twin, which it does not link (it links nothing of ours)'),
            ("a header no library lists", {"src/middle/middle.cpp": ["middle/middle.h", "middle/stray.h"]},
             'src/middle/middle.cpp:2: middle includes "middle/stray.h", which belongs to no library'),
            ("a header that is nowhere", {"src/middle/middle.cpp": ["middle/gone.h"]},
             'src/middle/middle.cpp:1: middle includes "middle/gone.h", which is in no include folder'),
        ]
        for label, includes, wanted in cases:
            with self.subTest(label):
                status, lines = check(includes)
                self.assertEqual(status, 1, lines)
                self.assertEqual(lines[:-1], [wanted])
                self.assertEqual(lines[-1], "1 include(s) against the layers in high, low, middle, twin")

    def test_every_breach_is_listed(self):
        status, lines = check({"src/low/low.h": ["middle/middle.h", "high/high.h"], "src/low/twin.h": ["low/low.h"]})
        self.assertEqual(status, 1, lines)
        self.assertEqual([line.split(": ")[0] for line in lines[:-1]],
                         ["src/low/low.h:1", "src/low/low.h:2", "src/low/twin.h:1"])

    def test_no_rules_is_a_failure_not_a_pass(self):
        with tempfile.TemporaryDirectory(prefix="vellir-layers-") as scratch:
            (Path(scratch) / "rules").mkdir()
            status, lines = run_checker(Path(scratch))
        self.assertEqual(status, 1)
        self.assertEqual(lines, [f"no rule files in {Path(scratch) / 'rules'}"])


if __name__ == "__main__":
    unittest.main()
