"""Runs a Windows program under Wine and a Linux program alike, in a given
working directory, keeping standard output and standard error apart."""

import argparse
import os
import subprocess
from pathlib import Path


class Run:
    def __init__(self, completed):
        self.status, self.out, self.err = completed.returncode, completed.stdout, completed.stderr

    def __repr__(self):
        return f"status {self.status}, stdout {self.out!r}, stderr {self.err[-400:]!r}"


def run(command, cwd):
    return Run(subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                              env=dict(os.environ), timeout=300, check=False))


def probe_check_arguments():
    """The arguments of a check that runs one Windows probe program, --wine and
    --probe."""
    parser = argparse.ArgumentParser()
    for option in ("wine", "probe"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    return parser.parse_args()


# The emulator through which CTest starts the Windows test programs: it makes
# the prefix and the shared Wine session once, whoever comes first.
RUN_UNDER_WINE = Path(__file__).with_name("run_under_wine")


def wine_run(wine, program, cwd, *args):
    return run([os.fspath(RUN_UNDER_WINE), os.fspath(wine), os.path.abspath(program), *args], cwd)


def report_stderr(name, result):
    # Wine's own diagnostics go to standard error; they are shown, never judged.
    if result.err:
        print(f"[{name}] standard error: {result.err[-400:]!r}")


def summary(failed, cases):
    """A check's last line, from how many of its cases failed, and its exit status."""
    print(f"{failed} of {cases} cases failed" if failed else f"all {cases} cases passed")
    return 1 if failed else 0
