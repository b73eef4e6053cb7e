#!/usr/bin/env python3
"""The skip list's check over small made-up trees: a CMakePresets.json with
three presets, a list of skips, and the table and section that give them."""

import json
import unittest
from pathlib import Path

from made_up_tree import run_checker

CHECKER = Path(__file__).with_name("check_skips.py")
PRESETS = {"configurePresets": [{"name": "base", "hidden": True}, {"name": "native"}, {"name": "arm64"}]}
SKIPS = ("# test | builds | why\n"
         "Suite.AsRoot | * | root\n"
         "Faults/Fault.Case/divide | arm64 | no trap\n"
         "Limits/Stack.Case/*_1MiB | arm64 native | the emulator's stack\n")
TABLE = ("# Architectures\n\n## What skips where, and why\n\n| preset | tests | why |\n|---|---|---|\n"
         "| `native` | `*_1MiB` | |\n| `arm64` | `divide`; `*_1MiB` | no trap |\n\n## Next\n\n| `arm64` | `x` | |\n")
SECTION = "# Contributing\n\n## Tests that skip\n\nAs root `Suite.AsRoot` skips.\n\n## Other\n"


SKIPPING = {"tests/support/skip.h": "#define VELLIR_SKIP(why) GTEST_SKIP() << why\n",
            "cmake/AllowedSkips.cmake": "set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE ${status})\n",
            "tests/a/a_test.cpp": "VELLIR_SKIP(\"no trap\");\n", "tests/a/CMakeLists.txt": "vellir_allow_skip(a 77)\n"}


def check(skips=SKIPS, table=TABLE, section=SECTION, skipping=None):
    return run_checker(CHECKER, {"CMakePresets.json": json.dumps(PRESETS), "tests/skips.txt": skips,
                                 "doc/architectures.md": table, "CONTRIBUTING.md": section,
                                 **SKIPPING, **(skipping or {})})


class Skips(unittest.TestCase):
    def test_documents_that_give_the_list_pass(self):
        status, lines = check()
        self.assertEqual(status, 0, lines)
        self.assertEqual(lines, ["tests/skips.txt: 3 skips, as doc/architectures.md gives them for arm64, native "
                                 "and CONTRIBUTING.md for every build"])

    def test_each_difference_is_reported_with_both_places(self):
        cases = [
            ("a skip the table leaves out", SKIPS + "Faults/Fault.Case/float | arm64 | no trap\n", TABLE, SECTION,
             ["doc/architectures.md:8: the row of arm64 does not name float, which tests/skips.txt:5 allows it "
              "to skip"]),
            ("a skip the table adds", SKIPS, TABLE.replace("`divide`;", "`divide`, `float`;"), SECTION,
             ["doc/architectures.md:8: the row of arm64 names float, which tests/skips.txt does not allow arm64 "
              "to skip"]),
            ("a build without a row", SKIPS, TABLE.replace("| `native` | `*_1MiB` | |\n", ""), SECTION,
             ["doc/architectures.md: the table under \"What skips where, and why\" has no row for native, for which "
              "tests/skips.txt lists skips (line 4)"]),
            ("a skip of every build the section leaves out", SKIPS, TABLE, SECTION.replace("`Suite.AsRoot`", "it"),
             ["CONTRIBUTING.md: \"Tests that skip\" does not name Suite.AsRoot, which tests/skips.txt:2 allows "
              "every build to skip"]),
            ("a build that is no preset", SKIPS.replace("| arm64 |", "| arm46 |"), TABLE, SECTION,
             ["tests/skips.txt:3: arm46 is no configure preset of CMakePresets.json",
              "doc/architectures.md: the table under \"What skips where, and why\" has no row for arm46, for which "
              "tests/skips.txt lists skips (line 3)",
              "doc/architectures.md:8: the row of arm64 names divide, which tests/skips.txt does not allow arm64 "
              "to skip"]),
            ("a hidden preset", SKIPS.replace("| * |", "| base |"), TABLE, SECTION,
             ["tests/skips.txt:2: base is no configure preset of CMakePresets.json",
              "doc/architectures.md: the table under \"What skips where, and why\" has no row for base, for which "
              "tests/skips.txt lists skips (line 2)"]),
            ("a line of another form", SKIPS + "Suite.Other, native, why\n", TABLE, SECTION,
             ["tests/skips.txt:5: write each skip as <test> | <builds> | <why>, not 'Suite.Other, native, why'"]),
        ]
        for label, skips, table, section, wanted in cases:
            with self.subTest(label):
                self.assertEqual(check(skips, table, section), (1, wanted))

    def test_a_skip_past_the_list_is_found(self):
        cases = [
            ("GoogleTest's own skip", {"tests/a/a_test.cpp": "int x;\n    GTEST_SKIP() << \"no trap\";\n"},
             ["tests/a/a_test.cpp:2: skips by GTEST_SKIP, past tests/skips.txt; only tests/support/skip.h may"]),
            ("CTest's own skip", {"tests/a/CMakeLists.txt": "set_tests_properties(a PROPERTIES SKIP_RETURN_CODE 77)\n"},
             ["tests/a/CMakeLists.txt:1: skips by SKIP_RETURN_CODE, past tests/skips.txt; only "
              "cmake/AllowedSkips.cmake may"]),
        ]
        for label, skipping, wanted in cases:
            with self.subTest(label):
                self.assertEqual(check(skipping=skipping), (1, wanted))


if __name__ == "__main__":
    unittest.main()
