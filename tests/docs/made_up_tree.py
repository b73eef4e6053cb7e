"""A checker of the documents run over a made-up tree, for the checkers' tests."""

import subprocess
import sys
import tempfile
from pathlib import Path


def run_checker(checker, files):
    """The checker's status and lines over a tree of `files`, each path of it
    with its text."""
    with tempfile.TemporaryDirectory(prefix="vellir-docs-") as scratch:
        root = Path(scratch)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, "-B", checker, "--root", root], capture_output=True, text=True,
                             check=False)
        return run.returncode, run.stdout.splitlines()
