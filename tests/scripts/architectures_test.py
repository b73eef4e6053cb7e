"""scripts/architectures.sh, through which scripts/sysroot and scripts/test
read each architecture from its toolchain file: the architectures it lists
are those that CMakePresets.json has cross presets of, and each fact it reads
is the value that CMake itself gives the variable when it reads the file."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOP = Path(sys.argv.pop(1))
CMAKE = sys.argv.pop(1)
HELPER = TOP / "scripts" / "architectures.sh"
FACTS = ("VELLIR_CROSS_TARGET", "CMAKE_LIBRARY_ARCHITECTURE", "CMAKE_SYSTEM_PROCESSOR", "VELLIR_CROSS_LOADER")
# What every architecture names; VELLIR_CROSS_LOADER only one that this
# machine runs itself.
REQUIRED = FACTS[:3]
# Reads a toolchain file as CMake does, but for the shared part that it
# includes, which needs a tree and a compiler.
CMAKE_READER = """
macro(include file)
  if(NOT "${file}" MATCHES "DebianCross.cmake$")
    _include(${file})
  endif()
endmacro()
_include(${TOOLCHAIN})
foreach(fact IN LISTS FACTS)
  message(NOTICE "${fact}=${${fact}}")
endforeach()
"""


def helper(*words):
    run = subprocess.run(["bash", "-c", 'source "$0" && "$@"', HELPER, *words], capture_output=True, text=True,
                         check=True)
    return run.stdout


def cmake_facts(arch, reader):
    run = subprocess.run([CMAKE, f"-DTOOLCHAIN={TOP}/cmake/debian-{arch}.cmake", f"-DFACTS={';'.join(FACTS)}",
                          "-P", reader], capture_output=True, text=True, check=True)
    return dict(line.split("=", 1) for line in run.stderr.splitlines())


class Architectures(unittest.TestCase):
    def test_the_architectures_are_the_cross_presets(self):
        presets = json.loads((TOP / "CMakePresets.json").read_text())
        architectures = helper("architectures").split()
        self.assertTrue(architectures)
        cross = [preset["name"] for preset in presets["configurePresets"] if preset.get("inherits") == "debian-cross"]
        self.assertEqual(sorted(cross), architectures)
        for kind in ("buildPresets", "testPresets"):
            self.assertEqual(sorted(preset["name"] for preset in presets[kind] if preset["name"] in cross),
                             architectures, kind)

    def test_each_fact_read_is_what_cmake_reads(self):
        with tempfile.NamedTemporaryFile("w", suffix=".cmake") as reader:
            reader.write(CMAKE_READER)
            reader.flush()
            for arch in helper("architectures").split():
                wanted = cmake_facts(arch, reader.name)
                for fact in FACTS:
                    with self.subTest(arch=arch, fact=fact):
                        self.assertEqual(helper("architecture_fact", arch, fact).strip(), wanted[fact])
                        if fact in REQUIRED:
                            self.assertTrue(wanted[fact])


if __name__ == "__main__":
    unittest.main()
