"""scripts/test over a made-up tree: its own scripts/test, installed.sh and
architectures.sh, with stand-ins for the steps' scripts and for cmake and
ctest, which only say what they were asked and fail, or start processes and
wait, where a case tells them to. Each step's time follows it; a failed step
ends the run with status 1, whatever status it gave; stopped by SIGHUP,
SIGINT or SIGTERM, it ends every process it started, says which step it
stopped in, and exits with 128 and the signal's number."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).parents[2]
NATIVE_STEPS = ["setup", "format check", "default tests", "sanitize tests", "clang tests"]
LEFT_TO_CI = "made-up tests, package, fuzz slice, windows build, made-up-windows tests, reproducible packages"

# cmake and ctest in one: "build PRESET" for cmake --build, "configure PRESET"
# for cmake --preset, "ctest PRESET". Where $FAIL_AT names what it is asked,
# with a status after it, it ends with that status, leaving a process behind
# with $ORPHAN set, whose number it writes to $PIDS; where $HANG_AT names it, it
# starts what a build would, each process writing its number to $PIDS, and
# waits for them, off the output: a compiler, one whose parent ends at once, one in a session
# of its own and, with $DEAF set, one in a session of its own that ignores
# every signal scripts/test could send to end it first.
STAND_IN = """#!/bin/sh
what=configure
[ "${0##*/}" = ctest ] && what=ctest
while [ $# -gt 0 ]; do
  case $1 in
    --build) what=build ;;
    --preset) preset=$2; shift ;;
  esac
  shift
done
case "$FAIL_AT " in
  "$what $preset "*)
    [ -z "$ORPHAN" ] || sh -c 'sleep 300 >/dev/null 2>&1 & echo $! >>"$PIDS"'
    exit "${FAIL_AT##* }"
    ;;
esac
if [ "$what $preset" = "$HANG_AT" ]; then
  # Off the output, which one left running would hold open past the run.
  exec >/dev/null 2>&1
  sleep 300 &
  echo $! >>"$PIDS"
  sh -c 'sleep 300 & echo $! >>"$PIDS"'
  setsid sleep 300 &
  echo $! >>"$PIDS"
  if [ -n "$DEAF" ]; then
    setsid sh -c 'trap "" HUP INT TERM; exec sleep 300' &
    echo $! >>"$PIDS"
  fi
  echo $$ >>"$PIDS"
  touch "$PIDS.done"
  wait
fi
"""
# A step's script that succeeds, and scripts/windows, which names one suite.
STEP = "#!/bin/sh\n[ \"$1\" = suites ] && echo made-up-windows\nexit 0\n"
# dpkg-query as for a package that is installed, and as for one that is not.
INSTALLED = "#!/bin/sh\necho 'install ok installed'\n"
NOT_INSTALLED = "#!/bin/sh\nexit 1\n"
# scripts/windows with two suites, whose build says so in $TOP/built and
# then ends with $WINDOWS_BUILD, and whose first suite passes only once the
# last has begun; and scripts/fuzz, which passes only once the build has
# begun. Each waits a minute at most: what runs ahead runs beside them.
WAIT_FOR = """for _ in $(seq 600); do
  [ -e "$TOP/$1" ] && exit 0
  sleep 0.1
done
exit 1
"""
WINDOWS = f"""#!/bin/sh
case $1 in
  suites) echo made-up-windows; echo made-up-windows64 ;;
  build) echo building the Windows programs; touch "$TOP/built"; exit "${{WINDOWS_BUILD:-0}}" ;;
  check)
    echo "checking $2"
    if [ "$2" = made-up-windows ]; then
      set -- last-suite
      {WAIT_FOR}
    fi
    touch "$TOP/last-suite"
    ;;
esac
"""
FUZZ = f"#!/bin/sh\nset -- built\n{WAIT_FOR}"
ALL_STEPS = NATIVE_STEPS + ["made-up tests", "package", "fuzz slice", "windows build", "made-up-windows tests",
                            "made-up-windows64 tests", "reproducible packages"]


def write_program(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    path.chmod(0o755)


def make_tree(top):
    for name in ("test", "installed.sh", "architectures.sh"):
        shutil.copy2(ROOT / "scripts" / name, top / "scripts" / name)
    for name in ("setup", "format-check", "sysroot", "package", "fuzz", "windows", "reproducible"):
        write_program(top / "scripts" / name, STEP)
    (top / "cmake").mkdir()
    (top / "cmake" / "debian-made-up.cmake").write_text("")
    for name in ("cmake", "ctest"):
        write_program(top / "bin" / name, STAND_IN)


def running(pid):
    """Whether the process runs: a zombie has ended, and its parent or init reaps it."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


class TestScript(unittest.TestCase):
    def setUp(self):
        self.top = Path(tempfile.mkdtemp(prefix="vellir-test-script-"))
        self.addCleanup(shutil.rmtree, self.top)
        (self.top / "scripts").mkdir()
        make_tree(self.top)
        self.pids = self.top / "pids"
        self.addCleanup(self.end_what_is_left)

    def end_what_is_left(self):
        if self.pids.exists():
            for pid in map(int, self.pids.read_text().split()):
                if running(pid):
                    os.kill(pid, signal.SIGKILL)

    @staticmethod
    def end_group(test):
        """Ends a scripts/test that a failed case left running, and its group."""
        if test.poll() is None:
            os.killpg(test.pid, signal.SIGKILL)
        test.communicate()

    def environment(self, **variables):
        return {**os.environ, "PATH": f"{self.top / 'bin'}:{os.environ['PATH']}", "PIDS": str(self.pids),
                "FAIL_AT": "", "HANG_AT": "", "DEAF": "", "ORPHAN": "", **variables}

    def run_test(self, *arguments, **variables):
        run = subprocess.run([self.top / "scripts" / "test", *arguments], env=self.environment(**variables),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120, check=False)
        return run.returncode, run.stdout.splitlines(), run.stderr

    def test_each_step_s_time_follows_it_and_the_last_line_names_every_step(self):
        status, lines, err = self.run_test("--native")
        self.assertEqual(status, 0, err)
        times = [re.fullmatch(r"== (.*): passed in \d+ s", line) for line in lines]
        self.assertEqual([found.group(1) for found in times if found], NATIVE_STEPS)
        self.assertEqual(lines[-1], f"scripts/test: all passed: {', '.join(NATIVE_STEPS)}; left to CI: {LEFT_TO_CI}")

    def test_a_failed_step_ends_the_run_with_status_1_whatever_its_own(self):
        cases = [("setup", "setup", 2), ("format check", "format-check", 1)]
        for step, script, own in cases:
            with self.subTest(step=step, status=own):
                write_program(self.top / "scripts" / script, f"#!/bin/sh\nexit {own}\n")
                status, lines, err = self.run_test("--native")
                write_program(self.top / "scripts" / script, STEP)
                self.assertEqual(status, 1, err)
                passed = ", ".join(NATIVE_STEPS[:NATIVE_STEPS.index(step)]) or "nothing"
                self.assertRegex(lines[-2], rf"^== {step}: failed after \d+ s, status {own}$")
                self.assertEqual(lines[-1], f"scripts/test: FAILED in {step}; passed before it: {passed}")
        # make and ctest end with 2 and 8 for a failed build or test.
        for fail_at, step in [("build default 2", "default tests"), ("ctest sanitize 2", "sanitize tests"),
                              ("ctest clang 8", "clang tests"), ("configure default 1", "default tests")]:
            with self.subTest(fail_at):
                status, lines, err = self.run_test("--native", FAIL_AT=fail_at)
                self.assertEqual(status, 1, err)
                passed = ", ".join(NATIVE_STEPS[:NATIVE_STEPS.index(step)])
                self.assertEqual(lines[-1], f"scripts/test: FAILED in {step}; passed before it: {passed}")

    def test_a_failed_step_leaves_no_process_of_its_own_behind(self):
        status, lines, err = self.run_test("--native", FAIL_AT="ctest default 8", ORPHAN="1")
        self.assertEqual(status, 1, err)
        left = [int(pid) for pid in self.pids.read_text().split()]
        self.assertEqual(len(left), 1)
        self.assertEqual([pid for pid in left if running(pid)], [], "left running")

    def test_a_usage_error_and_an_installed_package_have_statuses_of_their_own(self):
        status, lines, err = self.run_test("--nativ")
        self.assertEqual((status, lines, err), (2, [], "usage: scripts/test [--native]\n"))
        write_program(self.top / "bin" / "dpkg-query", INSTALLED)
        status, lines, err = self.run_test()
        self.assertEqual((status, lines), (3, []))
        self.assertIn("the package vellir-compose is installed", err)

    def test_the_windows_build_and_the_last_windows_suite_run_ahead_and_end_in_their_own_steps(self):
        write_program(self.top / "bin" / "dpkg-query", NOT_INSTALLED)
        write_program(self.top / "scripts" / "windows", WINDOWS)
        write_program(self.top / "scripts" / "fuzz", FUZZ)
        status, lines, err = self.run_test(TOP=str(self.top))
        self.assertEqual(status, 0, err)
        times = [re.fullmatch(r"== (.*): passed in \d+ s", line) for line in lines]
        self.assertEqual([found.group(1) for found in times if found], ALL_STEPS)
        self.assertEqual(lines[-1], f"scripts/test: all passed: {', '.join(ALL_STEPS)}")
        # Their output comes in their own steps.
        for output, step in [("building the Windows programs", "windows build"),
                             ("checking made-up-windows64", "made-up-windows64 tests")]:
            self.assertEqual(lines[lines.index(output) - 1], f"== {step}")
        (self.top / "built").unlink()
        status, lines, err = self.run_test(TOP=str(self.top), WINDOWS_BUILD="5")
        self.assertEqual(status, 1, err)
        self.assertRegex(lines[-2], r"^== windows build: failed after \d+ s, status 5$")
        passed = ", ".join(ALL_STEPS[:ALL_STEPS.index("windows build")])
        self.assertEqual(lines[-1], f"scripts/test: FAILED in windows build; passed before it: {passed}")

    def test_a_stopped_run_ends_what_it_started_and_says_where_it_stopped(self):
        # Only the SIGHUP case holds a process that ignores the first asking.
        for stop, deaf in [(signal.SIGTERM, ""), (signal.SIGINT, ""), (signal.SIGHUP, "1")]:
            with self.subTest(stop.name):
                self.end_what_is_left()
                self.pids.unlink(missing_ok=True)
                Path(f"{self.pids}.done").unlink(missing_ok=True)
                # A session of its own: the signal goes to scripts/test alone,
                # as kill or a CI runner sends it, not to the test's group.
                test = subprocess.Popen([self.top / "scripts" / "test", "--native"],
                                        env=self.environment(HANG_AT="build sanitize", DEAF=deaf),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, start_new_session=True)
                self.addCleanup(self.end_group, test)
                deadline = time.monotonic() + 60
                while not Path(f"{self.pids}.done").exists() and test.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertTrue(Path(f"{self.pids}.done").exists(), "the step never started its processes")
                started = [int(pid) for pid in self.pids.read_text().split()]
                self.assertEqual(len(started), 5 if deaf else 4)
                test.send_signal(stop)
                out, err = test.communicate(timeout=60)
                lines = out.splitlines()
                self.assertEqual(test.returncode, 128 + stop, err)
                self.assertEqual(lines[-1], f"scripts/test: FAILED in sanitize tests (stopped by {stop.name}); "
                                 "passed before it: setup, format check, default tests")
                self.assertRegex(lines[-2], r"^== sanitize tests: stopped after \d+ s$")
                self.assertNotIn("all passed", out)
                self.assertEqual([pid for pid in started if running(pid)], [], "left running")


if __name__ == "__main__":
    sys.exit(unittest.main())
