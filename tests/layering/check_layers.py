#!/usr/bin/env python3
"""Checks that each library under src/ includes only its own headers and
those of the libraries its target_link_libraries names. The build writes one
rule file per target (its name, folder, sources, links and include folders,
as CMake knows them); a header belongs to the target that lists it among its sources.

Prints one line per include against the layers, as file:line: what is wrong,
and exits 1 when there is any."""

import argparse
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Target:
    def __init__(self, fields):
        self.name = fields["name"]
        folder = Path(fields["dir"])
        self.sources = [(folder / source).resolve() for source in split(fields["sources"])]
        self.links = set(split(fields["links"]))
        self.include_folders = [Path(folder) for folder in split(fields["includes"])]


def split(value):
    return [item for item in value.split(";") if item]


def read_rules(path):
    fields = {}
    for line in path.read_text().splitlines():
        key, _, value = line.partition("=")
        fields[key] = value
    return Target(fields)


def resolve(include, including_file, include_folders):
    """The file a quoted include names: beside the including file first, then
    in the target's include folders, as the compiler looks."""
    for folder in (including_file.parent, *include_folders):
        candidate = (folder / include).resolve()
        if candidate.is_file():
            return candidate
    return None


def violations(targets, shown_from):
    owners = {source: target for target in targets for source in target.sources}
    for target in targets:
        allowed = {target.name} | target.links
        for source in target.sources:
            lines = source.read_text(errors="replace").splitlines()
            for number, line in enumerate(lines, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                include = match.group(1)
                where = f"{source.relative_to(shown_from)}:{number}"
                found = resolve(include, source, target.include_folders)
                if found is None:
                    yield f"{where}: {target.name} includes \"{include}\", which is in no include folder"
                elif found not in owners:
                    yield f"{where}: {target.name} includes \"{include}\", which belongs to no library"
                elif owners[found].name not in allowed:
                    links = ", ".join(sorted(target.links & {t.name for t in targets})) or "nothing of ours"
                    yield (f"{where}: {target.name} includes \"{include}\" of {owners[found].name}, "
                           f"which it does not link (it links {links})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rules", type=Path, required=True, help="the folder of the build's rule files")
    parser.add_argument("--source-root", type=Path, required=True, help="file names are shown relative to it")
    arguments = parser.parse_args()
    targets = [read_rules(path) for path in sorted(arguments.rules.glob("*.rules"))]
    if not targets:
        print(f"no rule files in {arguments.rules}")
        return 1
    found = list(violations(targets, arguments.source_root.resolve()))
    for line in found:
        print(line)
    names = ", ".join(target.name for target in targets)
    print(f"{len(found)} include(s) against the layers in {names}" if found else f"layers kept by {names}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
