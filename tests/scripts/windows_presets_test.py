"""scripts/windows and scripts/reproducible take their Windows programs and
suites from CMakePresets.json alone: in a made-up tree whose presets add a
Windows program, each builds, checks and lists it, with no word of it
anywhere else. What they would run (apt, cmake, cpack, ctest, the libpng
build) is stood in for by commands that only log their arguments; every
other line of the two scripts runs as it is."""

import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOP = Path(sys.argv.pop(1))
SCRIPTS = ("windows", "reproducible", "windows_presets.py")
# A third program, for a processor that mingw-w64 may cross-build for one
# day; a preset that is no Windows program though it names a toolchain, and
# a hidden one that only others could inherit from.
NEW_PROGRAM = {"name": "windows-arm", "inherits": "windows64", "displayName": "Arm64 Windows program",
               "binaryDir": "${sourceDir}/build/windows-arm", "toolchainFile": "${sourceDir}/cmake/mingw-aarch64.cmake"}
NEW_SUITE = {"name": "windows-arm", "configurePreset": "windows-arm"}
NOT_WINDOWS = {"name": "not-windows", "toolchainFile": "${sourceDir}/cmake/mingw-sparc.cmake"}
HIDDEN = {"name": "windows-hidden", "hidden": True, "inherits": "mingw",
          "toolchainFile": "${sourceDir}/cmake/mingw-sparc.cmake"}
NOT_WINDOWS_SUITE = {"name": "not-windows", "configurePreset": "not-windows"}

# Each stand-in logs its name and arguments, one call a line; cpack makes the
# package that it is asked for, the same bytes in every folder.
LOGGING = """#!/bin/sh
echo "$(basename "$0") $*" >>"$VELLIR_TEST_LOG"
"""
STAND_INS = {
    # Makes the build folder that it is given, where cpack then runs.
    "cmake": LOGGING + """while [ $# -gt 0 ]; do
  [ "$1" = -B ] && mkdir -p "$2"
  shift
done
""",
    "ctest": LOGGING,
    "cpack": LOGGING + """case "$*" in
  "-G DEB") echo package >vellir-compose_0_amd64.deb ;;
  "-G ZIP") echo package >vellir-compose-0-win.zip ;;
esac
""",
    "dpkg": LOGGING + "echo i386\n",
    "setup": LOGGING,
    "install-missing": LOGGING,
    # Makes the libpng16.dll that scripts/windows copies under the program's name.
    "build-libpng": LOGGING + 'mkdir -p "$2/bin" && : >"$2/bin/libpng16.dll"\n',
    "debian_source.py": LOGGING + "echo a source\n",
}


class WindowsPresets(unittest.TestCase):
    def setUp(self):
        self.tree = Path(tempfile.mkdtemp(prefix="vellir-windows-presets-"))
        self.addCleanup(shutil.rmtree, self.tree)
        (self.tree / "scripts").mkdir()
        for script in SCRIPTS:
            shutil.copy2(TOP / "scripts" / script, self.tree / "scripts" / script)
        presets = json.loads((TOP / "CMakePresets.json").read_text())
        presets["configurePresets"] += [NEW_PROGRAM, NOT_WINDOWS, HIDDEN]
        presets["testPresets"] += [NEW_SUITE, NOT_WINDOWS_SUITE]
        (self.tree / "CMakePresets.json").write_text(json.dumps(presets, indent=2))
        self.bin = self.tree / "bin"
        self.bin.mkdir()
        for name, text in STAND_INS.items():
            folder = self.tree / "scripts" if name in ("setup", "install-missing", "build-libpng",
                                                       "debian_source.py") else self.bin
            (folder / name).write_text(text)
            (folder / name).chmod(stat.S_IRWXU)
        self.log = self.tree / "log"
        self.real = presets

    def run_script(self, *words):
        self.log.write_text("")
        run = subprocess.run([self.tree / "scripts" / words[0], *words[1:]], capture_output=True, text=True,
                             env={**os.environ, "PATH": f"{self.bin}:{os.environ['PATH']}",
                                  "VELLIR_TEST_LOG": str(self.log)}, check=False)
        return run, self.log.read_text().splitlines()

    def test_suites_are_the_windows_test_presets_new_one_included(self):
        run, _ = self.run_script("windows", "suites")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(run.stdout.split(), ["windows", "windows-wow64", "windows64", "windows-arm"])

    def test_a_new_suite_is_checked_and_another_refused(self):
        run, log = self.run_script("windows", "check", "windows-arm")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual([line.split()[:3] for line in log], [["ctest", "--preset", "windows-arm"]])
        run, log = self.run_script("windows", "check", "not-windows")
        self.assertEqual((run.returncode, log), (2, []))
        self.assertIn("suites: windows windows-wow64 windows64 windows-arm", run.stderr)

    def test_build_makes_libpng_and_the_program_of_each_preset(self):
        run, log = self.run_script("windows", "build")
        self.assertEqual(run.returncode, 0, run.stderr)
        libpng_builds = [line.split()[2] for line in log if line.startswith("build-libpng")]
        self.assertEqual(libpng_builds, [f"{self.tree}/build/windows-deps/libpng-{processor}"
                                         for processor in ("i686", "x86_64", "aarch64")])
        for processor in ("i686", "x86_64", "aarch64"):
            self.assertIn(f"-DCMAKE_TOOLCHAIN_FILE={self.tree}/cmake/mingw-{processor}.cmake",
                          next(line for line in log if f"libpng-{processor} " in line))
        packed = [line.split()[2] for line in log if line.startswith("cpack --preset")]
        self.assertEqual(packed, ["windows", "windows64", "windows-arm"])
        self.assertFalse([line for line in log if "not-windows" in line or "sparc" in line])

    def test_reproducible_builds_each_zip_twice(self):
        run, log = self.run_script("reproducible")
        self.assertEqual(run.returncode, 0, run.stderr)
        configured = [line.split()[2] for line in log if line.startswith("cmake --preset")]
        self.assertEqual(configured, [preset for preset in ("package", "windows", "windows64", "windows-arm")
                                      for _ in range(2)])
        self.assertEqual(run.stdout.count("Two builds give the same vellir-compose-0-win.zip"), 3)

    def test_a_program_without_a_mingw_toolchain_file_is_refused(self):
        presets = json.loads((self.tree / "CMakePresets.json").read_text())
        presets["configurePresets"].append({"name": "windows-odd", "inherits": "mingw",
                                            "toolchainFile": "${sourceDir}/cmake/odd.cmake"})
        (self.tree / "CMakePresets.json").write_text(json.dumps(presets))
        run, log = self.run_script("windows", "suites")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("windows-odd inherits mingw with the toolchain file", run.stderr)


if __name__ == "__main__":
    unittest.main()
