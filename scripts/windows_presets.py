#!/usr/bin/env python3
"""scripts/windows_presets.py programs | suites: the Windows programs and their
suites, as CMakePresets.json names them, one a line in the file's order, so
that the scripts that build and check them (scripts/windows,
scripts/reproducible) name none themselves. A program is a configure preset
that inherits `mingw`, at any remove, and not hidden, printed as
PRESET:PROCESSOR, the processor of its toolchain file
cmake/mingw-PROCESSOR.cmake; a suite is a test preset, not hidden, of such a
configure preset."""

import json
import re
import sys
from pathlib import Path

PRESETS = Path(__file__).resolve().parent.parent / "CMakePresets.json"
TOOLCHAIN = re.compile(r"^\$\{sourceDir\}/cmake/mingw-(.+)\.cmake$")


def parents(preset):
    inherits = preset.get("inherits", [])
    return [inherits] if isinstance(inherits, str) else inherits


def lineage(presets, name):
    """The preset of that name, then those it inherits from, nearest first."""
    by_name = {preset["name"]: preset for preset in presets}
    found, waiting = [], [name]
    while waiting:
        preset = by_name[waiting.pop(0)]
        found.append(preset)
        waiting += parents(preset)
    return found


def inherited(presets, name, field):
    return next((preset[field] for preset in lineage(presets, name) if field in preset), None)


def programs(presets):
    configure = presets["configurePresets"]
    found = []
    for preset in configure:
        line = lineage(configure, preset["name"])
        if preset.get("hidden") or not any(ancestor["name"] == "mingw" for ancestor in line[1:]):
            continue
        toolchain = inherited(configure, preset["name"], "toolchainFile") or ""
        match = TOOLCHAIN.match(toolchain)
        if not match:
            raise SystemExit(f"{PRESETS}: {preset['name']} inherits mingw with the toolchain file {toolchain!r}, "
                             "not ${sourceDir}/cmake/mingw-PROCESSOR.cmake")
        found.append((preset["name"], match[1]))
    return found


def suites(presets):
    names = {name for name, _ in programs(presets)}
    tests = presets["testPresets"]
    return [preset["name"] for preset in tests
            if not preset.get("hidden") and inherited(tests, preset["name"], "configurePreset") in names]


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("programs", "suites"):
        print("usage: scripts/windows_presets.py programs | suites", file=sys.stderr)
        return 2
    presets = json.loads(PRESETS.read_text())
    if sys.argv[1] == "programs":
        lines = [f"{name}:{processor}" for name, processor in programs(presets)]
    else:
        lines = suites(presets)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
