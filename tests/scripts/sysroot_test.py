"""scripts/sysroot's exit statuses over an archive of the test's own, served
on this machine: a package that no archive lists fails (status 1, naming
it); files that the archive lists and answers 404 for are taken in the
release's own versions, from the release's main suite (status 0, a tree
made of them, naming them); files that not even the release holds, or a
package that it does not list, are the one skip (status 3, naming them); and
an archive whose Release file leaves the architecture out means the release
does not hold it (status 4). Each case runs a copy of the script from
another folder than the tree's top, by a relative path, as
`../scripts/sysroot i386` from build/ would; apt reads the test's sources
instead of the machine's, and nothing leaves the machine. The copy's
install-missing and cross compiler are stand-ins: the test installs nothing,
and runs the same on a machine that has no cross compiler yet."""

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
TOOLCHAINS = SCRIPTS.parent / "cmake"
ARCH = "i386"
MULTIARCH = "i386-linux-gnu"
COMPILER = "i686-linux-gnu-g++"
COMPILER_MAJOR = "12"
PLANTED = "vellir-no-such-package"
# The script takes the release's own suite to be the one named after the
# machine's release.
RELEASE = re.search(r"^VERSION_CODENAME=(.*)$", Path("/etc/os-release").read_text(), flags=re.M).group(1)
UPDATES = f"{RELEASE}-security"


def script_packages():
    """The names scripts/sysroot asks for, with the stand-in compiler's version."""
    line = re.search(r"^ *packages=\((.*)\)$", (SCRIPTS / "sysroot").read_text(), flags=re.M).group(1)
    return [word.strip('"').replace("$gcc_major", COMPILER_MAJOR) for word in line.split()]


def write_program(path, text):
    path.write_text(text)
    path.chmod(0o755)


def make_deb(pool, name, version):
    """A package whose one file, usr/lib/<multiarch>/<name>, holds its version."""
    content = pool / f"{name}_{version}"
    (content / "DEBIAN").mkdir(parents=True)
    (content / "DEBIAN" / "control").write_text(f"Package: {name}\nVersion: {version}\nArchitecture: {ARCH}\n"
                                                 "Maintainer: a stand-in <stand-in@example.org>\nDescription: a stand-in\n")
    (content / "usr" / "lib" / MULTIARCH).mkdir(parents=True)
    (content / "usr" / "lib" / MULTIARCH / name).write_text(version)
    deb = pool / f"{name}_{version}_{ARCH}.deb"
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", content, deb], check=True,
                   capture_output=True)
    shutil.rmtree(content)
    return deb


def make_archive(top, architectures, suites):
    """An archive at top with a suite of each name in suites, listing
    (package, version, held[, fields]), fields being more lines of its
    stanza: a package that is not held is listed with a file that the archive
    does not have."""
    pool = top / "pool"
    pool.mkdir(parents=True)
    for suite, listed in suites.items():
        stanzas = ""
        for name, version, held, *fields in listed:
            filename = f"pool/{name}_{version}_{ARCH}.deb"
            if held:
                data = make_deb(pool, name, version).read_bytes()
                size, digest = len(data), hashlib.sha256(data).hexdigest()
            else:
                size, digest = 100, "0" * 64
            stanzas += (f"Package: {name}\nVersion: {version}\nArchitecture: {ARCH}\nFilename: {filename}\n"
                        + "".join(fields)
                        + f"Size: {size}\nSHA256: {digest}\nDescription: a stand-in\n\n")
        index = top / "dists" / suite / "main" / f"binary-{ARCH}" / "Packages"
        index.parent.mkdir(parents=True)
        index.write_text(stanzas)
        digest = hashlib.sha256(index.read_bytes()).hexdigest()
        (top / "dists" / suite / "Release").write_text(
            f"Suite: {suite}\nCodename: {suite}\nDate: Thu, 01 Jan 2026 00:00:00 UTC\n"
            f"Architectures: {architectures}\nComponents: main\n"
            f"SHA256:\n {digest} {index.stat().st_size} main/binary-{ARCH}/Packages\n")


def release_holding(held=True, leaving_out=()):
    """The release's suite: every package the script asks for at version 1.0."""
    return [(name, "1.0", held) for name in script_packages() if name not in leaving_out]


def updates_not_held(*names):
    """An update suite that lists newer versions of the packages and holds none."""
    return [(name, "1.0+deb1", False) for name in names]


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


class Sysroot(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.scratch)

    def run_sysroot(self, suites, architectures=ARCH, planted=""):
        """Runs the copy of the script over an archive of the suites; gives its
        status, what it said, and the tree's folder under build/sysroot."""
        archive = self.scratch / "archive"
        make_archive(archive, architectures, suites)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=archive))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)

        tree = self.scratch / "tree"
        shutil.copytree(SCRIPTS, tree / "scripts")
        (tree / "cmake").mkdir()
        for toolchain in TOOLCHAINS.glob("debian-*.cmake"):
            shutil.copy(toolchain, tree / "cmake")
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
        sources.write_text("".join(f"deb [trusted=yes] http://127.0.0.1:{server.server_port}/ {suite} main\n"
                                   for suite in suites))
        (self.scratch / "sources.list.d").mkdir()
        config = self.scratch / "apt.conf"
        config.write_text(f'Dir::Etc::sourcelist "{sources}";\nDir::Etc::sourceparts "{self.scratch}/sources.list.d";\n'
                          'Acquire::http::Proxy "DIRECT";\n')
        environment = dict(os.environ, APT_CONFIG=str(config), PATH=f"{stand_ins}:{os.environ['PATH']}")
        run = subprocess.run(["../scripts/sysroot", ARCH], cwd=tree / "build", env=environment,
                             capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr, tree / "build" / "sysroot" / ARCH

    def assertNoTree(self, tree):
        self.assertFalse(tree.exists(), "a tree was left behind")

    def test_package_that_no_archive_lists_fails(self):
        status, said, tree = self.run_sysroot({RELEASE: release_holding()}, planted=PLANTED)
        self.assertEqual(status, 1, said)
        self.assertIn(PLANTED, said)
        self.assertNoTree(tree)

    def test_updates_the_archive_does_not_hold_are_taken_in_the_release_s_versions(self):
        # libc6-dev's update is missing and needs the update of libc-dev-bin,
        # which is there: the release's libc6-dev needs the release's
        # libc-dev-bin, and only that one is unpacked.
        updated = ["libc6-dev", "zlib1g-dev"]
        release = [("libc-dev-bin", "1.0", True)] + [
            (*package, "Depends: libc-dev-bin (= 1.0)\n") if package[0] == "libc6-dev" else package
            for package in release_holding()]
        updates = updates_not_held("zlib1g-dev") + [
            ("libc6-dev", "1.0+deb1", False, "Depends: libc-dev-bin (= 1.0+deb1)\n"),
            ("libc-dev-bin", "1.0+deb1", True)]
        status, said, tree = self.run_sysroot({RELEASE: release, UPDATES: updates})
        self.assertEqual(status, 0, said)
        for name in updated:
            self.assertIn(f"{name}_1.0+deb1_{ARCH}.deb", said)
        # Each package unpacked once, in the release's version.
        unpacked = script_packages() + ["libc-dev-bin"]
        self.assertIn(f"{len(unpacked)} packages unpacked", said)
        for name in unpacked:
            self.assertEqual((tree / "usr" / "lib" / MULTIARCH / name).read_text(), "1.0", name)
        taken = ["libc-dev-bin 1.0", "libc6-dev 1.0", "zlib1g-dev 1.0"]
        self.assertEqual(sorted(tree.with_name(f"{ARCH}.from-release").read_text().splitlines()), taken)
        named = re.search(r"release's own versions of: (.*)", said).group(1)
        self.assertEqual(sorted(named.split(", ")), taken)

    def test_listed_files_not_even_the_release_holds_are_the_skip(self):
        cases = {
            "the release's own files missing too": ({RELEASE: release_holding(held=False)}, script_packages(), "1.0"),
            "a package only the updates list": ({RELEASE: release_holding(leaving_out=["zlib1g-dev"]),
                                                 UPDATES: updates_not_held("zlib1g-dev")}, ["zlib1g-dev"], "1.0+deb1"),
        }
        for case, (suites, missing, version) in cases.items():
            with self.subTest(case):
                shutil.rmtree(self.scratch)
                self.scratch.mkdir()
                status, said, tree = self.run_sysroot(suites)
                self.assertEqual(status, 3, said)
                for name in missing:
                    self.assertIn(f"{name}_{version}_{ARCH}.deb", said)
                self.assertNoTree(tree)

    def test_architecture_the_release_leaves_out_is_not_part_of_it(self):
        status, said, tree = self.run_sysroot({RELEASE: release_holding()}, architectures="amd64")
        self.assertEqual(status, 4, said)
        self.assertNoTree(tree)


if __name__ == "__main__":
    unittest.main()
