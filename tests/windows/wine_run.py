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


def start_wine_session(wine, create_prefix=False):
    """Starts the Wine server and Wine's own background programs with no
    inherited output, and lets them live a few idle seconds. Whatever a run
    starts itself keeps that run's pipes open until it exits, which would hold
    up every read of the run's output."""
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL,
             "timeout": 120, "check": False}
    wineserver = os.path.join(os.path.dirname(os.fspath(wine)), "wineserver")
    subprocess.run([wineserver, "--persistent=10"], **quiet)
    subprocess.run([os.fspath(wine), "wineboot", *(["--init"] if create_prefix else [])], **quiet)


def start_probe_check():
    """The arguments of a check that runs one Windows probe program, --wine and
    --probe, once the Wine session is started."""
    parser = argparse.ArgumentParser()
    for option in ("wine", "probe"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    arguments = parser.parse_args()
    start_wine_session(arguments.wine)
    return arguments


def wine_run(wine, program, cwd, *args):
    return run([os.fspath(wine), os.path.abspath(program), *args], cwd)


def report_stderr(name, result):
    # Wine's own diagnostics go to standard error; they are shown, never judged.
    if result.err:
        print(f"[{name}] standard error: {result.err[-400:]!r}")
