"""scripts/sysroot's exit statuses over an archive of the test's own, served
on this machine: a package that no archive lists fails (status 1, naming
it), files that the archive lists and answers 404 for are the one skip
(status 3, naming them), and an archive whose Release file leaves the
architecture out means the release does not hold it (status 4). Each case
runs a copy of the script from another folder than the tree's top, by a
relative path, as `../scripts/sysroot i386` from build/ would; apt reads the
test's sources instead of the machine's, and nothing leaves the machine. The
copy's install-missing and cross compiler are stand-ins: the test installs
nothing, and runs the same on a machine that has no cross compiler yet."""

import functools
import hashlib
import http.server
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

SCRIPTS = Path(sys.argv.pop(1))
ARCH = "i386"
COMPILER = "i686-linux-gnu-g++"
COMPILER_MAJOR = "12"
PLANTED = "vellir-no-such-package"


def script_packages():
    """The names scripts/sysroot asks for, with the stand-in compiler's version."""
    line = re.search(r"^ *packages=\((.*)\)$", (SCRIPTS / "sysroot").read_text(), flags=re.M).group(1)
    return [word.strip('"').replace("$gcc_major", COMPILER_MAJOR) for word in line.split()]


def write_program(path, text):
    path.write_text(text)
    path.chmod(0o755)


def make_archive(top, architectures, packages):
    """An archive at top that lists packages whose files it does not hold."""
    stanzas = "".join(f"Package: {name}\nVersion: 1.0\nArchitecture: {ARCH}\nFilename: pool/{name}_1.0_{ARCH}.deb\n"
                      f"Size: 100\nSHA256: {'0' * 64}\nDescription: a stand-in\n\n" for name in packages)
    index = top / "dists" / "stand-in" / "main" / f"binary-{ARCH}" / "Packages"
    index.parent.mkdir(parents=True)
    index.write_text(stanzas)
    digest = hashlib.sha256(index.read_bytes()).hexdigest()
    (top / "dists" / "stand-in" / "Release").write_text(
        f"Suite: stand-in\nCodename: stand-in\nDate: Thu, 01 Jan 2026 00:00:00 UTC\n"
        f"Architectures: {architectures}\nComponents: main\n"
        f"SHA256:\n {digest} {index.stat().st_size} main/binary-{ARCH}/Packages\n")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class Sysroot(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.scratch)

    def run_sysroot(self, architectures, planted=""):
        archive = self.scratch / "archive"
        make_archive(archive, architectures, script_packages())
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=archive))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)

        tree = self.scratch / "tree"
        shutil.copytree(SCRIPTS, tree / "scripts")
        # A read-only source tree gives read-only copies, which the test writes into and removes.
        for path in (tree / "scripts", *(tree / "scripts").rglob("*")):
            path.chmod(path.stat().st_mode | stat.S_IWUSR)
        (tree / "build").mkdir()
        if planted:
            text = (SCRIPTS / "sysroot").read_text()
            text = re.sub(r"^( *)packages=\((.*)\)$", rf"\1packages=(\2 {planted})", text, count=1, flags=re.M)
            (tree / "scripts" / "sysroot").write_text(text)
        write_program(tree / "scripts" / "install-missing", "#!/bin/sh\nexit 0\n")
        stand_ins = self.scratch / "bin"
        stand_ins.mkdir()
        write_program(stand_ins / COMPILER, f"#!/bin/sh\necho {COMPILER_MAJOR}.2.0\n")

        sources = self.scratch / "sources.list"
        sources.write_text(f"deb [trusted=yes] http://127.0.0.1:{server.server_port}/ stand-in main\n")
        (self.scratch / "sources.list.d").mkdir()
        config = self.scratch / "apt.conf"
        config.write_text(f'Dir::Etc::sourcelist "{sources}";\nDir::Etc::sourceparts "{self.scratch}/sources.list.d";\n'
                          'Acquire::http::Proxy "DIRECT";\n')
        environment = dict(os.environ, APT_CONFIG=str(config), PATH=f"{stand_ins}:{os.environ['PATH']}")
        run = subprocess.run(["../scripts/sysroot", ARCH], cwd=tree / "build", env=environment,
                             capture_output=True, text=True)
        self.assertFalse((tree / "build" / "sysroot" / ARCH).exists(), "a tree was left behind")
        return run.returncode, run.stdout + run.stderr

    def test_package_that_no_archive_lists_fails(self):
        status, said = self.run_sysroot(ARCH, planted=PLANTED)
        self.assertEqual(status, 1, said)
        self.assertIn(PLANTED, said)

    def test_listed_files_the_archive_does_not_hold_are_the_skip(self):
        status, said = self.run_sysroot(ARCH)
        self.assertEqual(status, 3, said)
        for name in script_packages():
            self.assertIn(f"{name}_1.0_{ARCH}.deb", said)

    def test_architecture_the_release_leaves_out_is_not_part_of_it(self):
        status, said = self.run_sysroot("amd64")
        self.assertEqual(status, 4, said)


if __name__ == "__main__":
    unittest.main()
