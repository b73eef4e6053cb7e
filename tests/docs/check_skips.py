#!/usr/bin/env python3
"""Checks the list of the skips that each build may make (tests/skips.txt)
and the documents that describe them against each other:

- each line of the list is <test> | <builds> | <why>, and each build it names
  is a configure preset of CMakePresets.json (or *, every build);
- the table of doc/architectures.md under "What skips where, and why" has a
  row for each build that the list names, and each row names, in code spans,
  the tests that the list allows that build alone to skip and no others: each
  test by the last part of its name (after its last "/", or its ".");
- the section "Tests that skip" of CONTRIBUTING.md names, in code spans, each
  test that the list allows every build to skip;
- no test skips past the list: GoogleTest's GTEST_SKIP appears only in
  tests/support/skip.h, which asks the list, and CTest's SKIP_RETURN_CODE only
  in cmake/AllowedSkips.cmake, which does too.

  check_skips.py --root DIR
      prints what it checked, or each difference, with the places it lies
      between (and exits 1)."""

import argparse
import json
import re
import sys
from dataclasses import dataclass
from pathlib import Path

LIST = "tests/skips.txt"
TABLE_DOCUMENT = "doc/architectures.md"
TABLE_HEADING = "What skips where, and why"
SECTION_DOCUMENT = "CONTRIBUTING.md"
SECTION_HEADING = "Tests that skip"
EVERY_BUILD = "*"
ENTRY = re.compile(r"^(?P<test>[A-Za-z0-9_./*]+) +\| +(?P<builds>[^|]*[^| ]) +\| +(?P<why>[^|;]+)$")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*$")
CODE_SPAN = re.compile(r"`([^`]+)`")
# Where each way of skipping may be spelled: the one place that asks the list.
SKIP_WAYS = {"GTEST_SKIP": ("tests/support/skip.h", ("tests",), ("*.cpp", "*.h")),
             "SKIP_RETURN_CODE": ("cmake/AllowedSkips.cmake", ("tests", "cmake"), ("CMakeLists.txt", "*.cmake"))}


@dataclass(frozen=True)
class Skip:
    line: int
    test: str
    builds: tuple
    why: str

    @property
    def short_name(self):
        return re.split(r"/", self.test)[-1] if "/" in self.test else self.test.partition(".")[2]


def read_list(root, errors):
    skips = []
    for number, line in enumerate((root / LIST).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        found = ENTRY.match(line)
        if not found:
            errors.append(f"{LIST}:{number}: write each skip as <test> | <builds> | <why>, not {line!r}")
            continue
        skips.append(Skip(number, found["test"], tuple(found["builds"].split()), found["why"]))
    return skips


def section(root, document, heading):
    """The lines under `heading` up to the next heading of any level, with their numbers."""
    lines, inside = [], False
    for number, line in enumerate((root / document).read_text(encoding="utf-8").splitlines(), 1):
        found = HEADING.match(line)
        if found:
            inside = found[1] == heading
        elif inside:
            lines.append((number, line))
    return lines


def check(root):
    errors = []
    skips = read_list(root, errors)
    presets = json.loads((root / "CMakePresets.json").read_text(encoding="utf-8"))
    builds = {preset["name"] for preset in presets["configurePresets"] if not preset.get("hidden")}
    for skip in skips:
        for build in skip.builds:
            if build != EVERY_BUILD and build not in builds:
                errors.append(f"{LIST}:{skip.line}: {build} is no configure preset of CMakePresets.json")

    rows = {}
    for number, line in section(root, TABLE_DOCUMENT, TABLE_HEADING):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        name = CODE_SPAN.fullmatch(cells[0]) if line.lstrip().startswith("|") and len(cells) == 3 else None
        if name:
            rows[name[1]] = (number, set(CODE_SPAN.findall(cells[1])))
    named = sorted({build for skip in skips for build in skip.builds if build != EVERY_BUILD})
    for build in named:
        listed = {skip.short_name: skip for skip in skips if build in skip.builds}
        if build not in rows:
            errors.append(f"{TABLE_DOCUMENT}: the table under \"{TABLE_HEADING}\" has no row for {build}, for which "
                          f"{LIST} lists skips (line {min(skip.line for skip in listed.values())})")
            continue
        number, documented = rows[build]
        for name in sorted(set(listed) - documented):
            errors.append(f"{TABLE_DOCUMENT}:{number}: the row of {build} does not name {name}, which "
                          f"{LIST}:{listed[name].line} allows it to skip")
        for name in sorted(documented - set(listed)):
            errors.append(f"{TABLE_DOCUMENT}:{number}: the row of {build} names {name}, which {LIST} does not "
                          f"allow {build} to skip")

    spans = {span for _, line in section(root, SECTION_DOCUMENT, SECTION_HEADING) for span in CODE_SPAN.findall(line)}
    for skip in skips:
        if EVERY_BUILD in skip.builds and skip.test not in spans:
            errors.append(f"{SECTION_DOCUMENT}: \"{SECTION_HEADING}\" does not name {skip.test}, which "
                          f"{LIST}:{skip.line} allows every build to skip")
    for way, (place, folders, patterns) in SKIP_WAYS.items():
        for folder in folders:
            for path in sorted(p for pattern in patterns for p in (root / folder).rglob(pattern)):
                name = path.relative_to(root).as_posix()
                if name == place:
                    continue
                for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                    if way in line:
                        errors.append(f"{name}:{number}: skips by {way}, past {LIST}; only {place} may")
    return errors, skips, named


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, required=True)
    errors, skips, named = check(parser.parse_args().root.resolve())
    if errors:
        print("\n".join(errors))
        return 1
    print(f"{LIST}: {len(skips)} skips, as {TABLE_DOCUMENT} gives them for {', '.join(named)} and "
          f"{SECTION_DOCUMENT} for every build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
