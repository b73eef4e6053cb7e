"""The deb-src entries that scripts/debian_source.py derives from a machine's
apt sources, the deb entries it derives for another release, its order of
Debian versions, and its choice of the newest fetchable source, over folders
of source files and a fetch that fails on demand; apt itself is never run."""

import tempfile
import textwrap
import unittest
from pathlib import Path
from unittest import mock

import debian_source as tool

DEBIAN = "Types: deb-src\nURIs: http://archive.example/debian\nSuites: bookworm\nComponents: main\n"
SECURITY = ("Types: deb-src\nURIs: http://security.example/debian-security\nSuites: bookworm-security\n"
            "Components: main\n")
KEY = "/usr/share/keyrings/debian-archive-keyring.gpg"
INLINE_KEY = """\
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZXXXXXYJKwYBBAHaRw8BAQdA
 -----END PGP PUBLIC KEY BLOCK-----"""

# Each case: the files under a fake /etc/apt (sources.list and sources.list.d/...)
# and the deb-src stanzas wanted from them.
CASES = {
    "one-line entry": (
        {"sources.list": "deb http://archive.example/debian bookworm main\n"},
        [DEBIAN]),
    "one-line components and a trailing comment": (
        {"sources.list": "deb http://archive.example/debian bookworm main  contrib # and non-free once\n"},
        [DEBIAN.replace("main", "main contrib")]),
    "one-line Signed-By and Trusted options beside others": (
        {"sources.list": f"deb [arch=amd64 signed-by={KEY} trusted=yes] http://archive.example/debian bookworm main\n"},
        [DEBIAN + f"Signed-By: {KEY}\nTrusted: yes\n"]),
    "one-line options without spaces, in capitals": (
        {"sources.list": f"deb [Signed-By={KEY}]http://archive.example/debian bookworm main\n"},
        [DEBIAN + f"Signed-By: {KEY}\n"]),
    "one-line flat repository has no components": (
        {"sources.list": "deb http://example.org/repo ./\n"},
        ["Types: deb-src\nURIs: http://example.org/repo\nSuites: ./\n"]),
    "one-line commented and deb-src entries": (
        {"sources.list": "# deb http://old.example.org/debian bookworm main\n"
                         "   #deb http://old.example.org/debian bookworm main\n"
                         "deb-src http://src.example.org/debian bookworm main\n"
                         "deb http://archive.example/debian bookworm main\n"},
        [DEBIAN]),
    "deb822 stanza with several suites and both types": (
        {"sources.list.d/debian.sources": """\
            Types: deb deb-src
            URIs: http://archive.example/debian
            Suites: bookworm bookworm-updates
            Components: main contrib
            Architectures: amd64
            """},
        ["Types: deb-src\nURIs: http://archive.example/debian\nSuites: bookworm bookworm-updates\n"
         "Components: main contrib\n"]),
    "deb822 Signed-By as a path and Trusted, field names in any case": (
        {"sources.list.d/debian.sources": f"""\
            types: deb
            uris: http://archive.example/debian
            SUITES: bookworm
            Components: main
            Signed-By: {KEY}
            Trusted: yes
            """},
        [DEBIAN + f"Signed-By: {KEY}\nTrusted: yes\n"]),
    "deb822 inline key over several lines, with its empty-line dots and a comment among them": (
        {"sources.list.d/debian.sources": "Types: deb\nURIs: http://archive.example/debian\nSuites: bookworm\n"
                                          "Components: main\n"
                                          + INLINE_KEY.replace("\n", "\n# the archive's signing key\n", 1) + "\n"},
        [DEBIAN + INLINE_KEY + "\n"]),
    "deb822 comments inside a stanza and between stanzas": (
        {"sources.list.d/debian.sources": """\
            # The main archive
            Types: deb
            # http://snapshot.example/archive/debian/20250520T000000Z
            URIs: http://archive.example/debian
            #URIs: http://snapshot.example/archive/debian/20250520T000000Z
            # Enabled: no
            Suites: bookworm
            Components: main

            # Security updates
            Types: deb
            URIs: http://security.example/debian-security
            Suites: bookworm-security
            Components: main
            """},
        [DEBIAN, SECURITY]),
    "deb822 disabled stanzas, in apt's spellings of false": (
        {"sources.list.d/debian.sources": "".join(
            f"Types: deb\nURIs: http://off.example.org/{word}\nSuites: bookworm\nEnabled: {word}\n\n"
            for word in ("no", "No", "false", "off", "without", "disable", "0"))
            + "Types: deb\nURIs: http://archive.example/debian\nSuites: bookworm\nComponents: main\nEnabled: yes\n"},
        [DEBIAN]),
    "deb822 deb-src-only stanza": (
        {"sources.list.d/src.sources": "Types: deb-src\nURIs: http://src.example.org/debian\nSuites: bookworm\n\n",
         "sources.list.d/debian.sources": "Types: deb\nURIs: http://archive.example/debian\nSuites: bookworm\n"
                                          "Components: main\n"},
        [DEBIAN]),
    "the same entry in both formats and twice in a list is derived once": (
        {"sources.list": "deb http://archive.example/debian bookworm main\n"
                         "deb  http://archive.example/debian  bookworm  main\n",
         "sources.list.d/debian.sources": "Types: deb\nURIs: http://archive.example/debian\nSuites: bookworm\n"
                                          "Components: main\n",
         "sources.list.d/security.list": "deb http://security.example/debian-security bookworm-security main\n"
                                         "deb http://archive.example/debian bookworm main\n"},
        [DEBIAN, SECURITY]),
    "parts files that apt does not read": (
        {"sources.list.d/debian.sources": "Types: deb\nURIs: http://archive.example/debian\nSuites: bookworm\n"
                                          "Components: main\n",
         "sources.list.d/old.list.disabled": "deb http://old.example.org/debian bookworm main\n",
         "sources.list.d/old.sources.save": "Types: deb\nURIs: http://old.example.org/debian\nSuites: bookworm\n",
         "sources.list.d/my old.list": "deb http://old.example.org/debian bookworm main\n",
         "sources.list.d/README": "deb http://old.example.org/debian bookworm main\n"},
        [DEBIAN]),
}

# Each case: the files, and the start of the error wanted.
FAILURES = {
    "no source files at all": ({}, "apt has no source files"),
    "only files that apt does not read": (
        {"sources.list.d/debian.sources.disabled": "Types: deb\nURIs: http://archive.example/debian\n"
                                                   "Suites: bookworm\n"},
        "apt has no source files"),
    "no enabled deb entry": (
        {"sources.list": "# deb http://archive.example/debian bookworm main\n"
                         "deb-src http://archive.example/debian bookworm main\n",
         "sources.list.d/debian.sources": "Types: deb\nURIs: http://archive.example/debian\nSuites: bookworm\n"
                                          "Enabled: no\n"},
        "no enabled deb entry in"),
}


def in_etc(files, take):
    """take(main list, parts folder) over a fake /etc/apt holding the files."""
    with tempfile.TemporaryDirectory() as folder:
        etc = Path(folder)
        (etc / "sources.list.d").mkdir()
        for name, text in files.items():
            (etc / name).write_text(textwrap.dedent(text))
        return take(etc / "sources.list", etc / "sources.list.d")


def derived_from(files):
    return in_etc(files, tool.deb_src_stanzas)


class DerivedEntries(unittest.TestCase):
    def test_each_enabled_deb_entry_becomes_one_deb_src_stanza(self):
        for name, (files, wanted) in CASES.items():
            with self.subTest(name):
                self.assertEqual(derived_from(files), wanted)

    def test_a_machine_without_usable_entries_is_an_error(self):
        for name, (files, message) in FAILURES.items():
            with self.subTest(name), self.assertRaises(tool.SourceError) as raised:
                derived_from(files)
            self.assertTrue(str(raised.exception).startswith(message), raised.exception)


MACHINE_SOURCES = {"sources.list.d/debian.sources": f"""\
    Types: deb
    URIs: http://archive.example/debian
    Suites: bookworm bookworm-updates
    Components: main
    Signed-By: {KEY}

    Types: deb
    URIs: http://security.example/debian-security
    Suites: bookworm-security
    Components: main
    Signed-By: {KEY}
    """}
ONE_LINE_SOURCES = {"sources.list": "deb http://archive.example/debian bookworm main contrib\n"
                                    "deb http://archive.example/debian bookworm-backports main\n"
                                    "deb http://other.example/repo stable main\n"
                                    "deb http://other.example/bookwormish bookwormish main\n"}

# Each case: the machine's (bookworm's) files, the release and whether with
# updates, and the deb stanzas and archive wanted for it.
RELEASES = {
    "another release with its updates and security archive": (
        MACHINE_SOURCES, "trixie", True,
        [f"Types: deb\nURIs: http://archive.example/debian\nSuites: trixie trixie-updates\nComponents: main\n"
         f"Signed-By: {KEY}\n",
         f"Types: deb\nURIs: http://security.example/debian-security\nSuites: trixie-security\nComponents: main\n"
         f"Signed-By: {KEY}\n"],
        "http://archive.example/debian"),
    "another release alone, without updates": (
        MACHINE_SOURCES, "forky", False,
        [f"Types: deb\nURIs: http://archive.example/debian\nSuites: forky\nComponents: main\nSigned-By: {KEY}\n"],
        "http://archive.example/debian"),
    "the machine's own release alone": (
        MACHINE_SOURCES, "bookworm", False,
        [f"Types: deb\nURIs: http://archive.example/debian\nSuites: bookworm\nComponents: main\nSigned-By: {KEY}\n"],
        "http://archive.example/debian"),
    "one-line entries: backports go with updates, other releases' archives stay out": (
        ONE_LINE_SOURCES, "trixie", True,
        ["Types: deb\nURIs: http://archive.example/debian\nSuites: trixie\nComponents: main contrib\n",
         "Types: deb\nURIs: http://archive.example/debian\nSuites: trixie-backports\nComponents: main\n"],
        "http://archive.example/debian"),
}

# Each case: the machine's files, whether with updates, and the start of the error wanted.
RELEASE_FAILURES = {
    "no entry for the machine's release": (
        {"sources.list": "deb http://other.example/repo stable main\n"}, True, "no enabled deb entry for bookworm in"),
    "only the machine's updates, with updates": (
        {"sources.list": "deb http://security.example/debian-security bookworm-security main\n"}, True,
        "no enabled deb entry for bookworm itself"),
    "only the machine's updates, without them": (
        {"sources.list": "deb http://security.example/debian-security bookworm-security main\n"}, False,
        "no enabled deb entry for bookworm in"),
}


class ReleaseEntries(unittest.TestCase):
    def test_the_machine_s_archives_serve_the_release_asked_for(self):
        for name, (files, release, updates, stanzas, archive) in RELEASES.items():
            with self.subTest(name):
                self.assertEqual(in_etc(files, lambda main, parts: tool.release_sources(main, parts, "bookworm",
                                                                                        release, updates)),
                                 (stanzas, archive))

    def test_a_machine_without_the_release_s_own_entry_is_an_error(self):
        for name, (files, updates, message) in RELEASE_FAILURES.items():
            with self.subTest(name), self.assertRaises(tool.SourceError) as raised:
                in_etc(files, lambda main, parts: tool.release_sources(main, parts, "bookworm", "trixie", updates))
            self.assertTrue(str(raised.exception).startswith(message), raised.exception)


# Pairs in increasing order, as dpkg --compare-versions puts them.
OLDER_NEWER = [
    ("1.6.39-2", "1.6.39-2+deb12u6"),
    ("1.6.39-2+deb12u9", "1.6.39-2+deb12u10"),
    ("1.6.39-2+deb12u6", "1.6.40-1"),
    ("1.0~rc1", "1.0"),
    ("1.0~~", "1.0~"),
    ("1.0-1~bpo12+1", "1.0-1"),
    ("1.0a", "1.0+"),
    ("1.0", "1.0.1"),
    ("1.2-3", "1.10-1"),
    ("9.9", "1:0.1"),
]


class VersionOrder(unittest.TestCase):
    def test_pairs_compare_as_dpkg_compares_them(self):
        for older, newer in OLDER_NEWER:
            with self.subTest(f"{older} < {newer}"):
                self.assertLess(tool.compare_versions(older, newer), 0)
                self.assertGreater(tool.compare_versions(newer, older), 0)

    def test_spellings_of_one_version_are_equal(self):
        for a, b in [("1.0", "0:1.0"), ("1.00", "1.0"), ("1.0", "1.0-0")]:
            with self.subTest(f"{a} = {b}"):
                self.assertEqual(tool.compare_versions(a, b), 0)

    def test_listed_versions_come_newest_first_and_once(self):
        showsrc = textwrap.dedent("""\
            Package: libpng1.6
            Binary: libpng-dev, libpng16-16
            Version: 1.6.39-2
            Files:
             Version: 0.0 is not a field here

            Package: libpng1.6
            Version: 1.6.39-2+deb12u10

            Package: libpng1.6
            Version: 1.6.39-2
            """)
        self.assertEqual(tool.listed_versions(showsrc), ["1.6.39-2+deb12u10", "1.6.39-2"])


def offered(status, output):
    """What one entry's apt offers when apt-cache showsrc answers it so: the
    versions, or the last line of the error it raises."""
    # The first answer is apt-get update's, as the entry's apt is made.
    answers = iter([(0, ""), (status, output)])
    answer = lambda *_, cwd=None: next(answers)
    with tempfile.TemporaryDirectory() as folder, mock.patch.object(tool, "command", answer):
        apt = tool.PrivateApt(Path(folder), [DEBIAN])
        try:
            return apt.versions("libpng1.6")
        except tool.SourceError as error:
            return f"raises: {str(error).splitlines()[-1]}"


# Each case: apt-cache's status and output, and what the entry offers.
SHOWSRC_ANSWERS = [
    ("an entry that lists the package", 0, "Package: libpng1.6\nVersion: 1.6.39-2\n", ["1.6.39-2"]),
    ("an entry that lists no such package", 0, "W: Unable to locate package libpng1.6\n", []),
    ("apt-cache failing", 100, "E: The package cache file is corrupted\n",
     "raises: E: The package cache file is corrupted"),
]


class PlaceVersions(unittest.TestCase):
    def test_only_a_failure_of_apt_cache_is_an_error(self):
        for label, status, output, wanted in SHOWSRC_ANSWERS:
            with self.subTest(label):
                self.assertEqual(offered(status, output), wanted)


class FakeApt:
    """Fetches every version but those it is told to refuse from a place, and
    remembers what was asked where."""

    def __init__(self, refused):
        self.refused, self.asked = refused, []

    def fetch(self, place, version):
        self.asked.append((place, version))
        if (place, version) in self.refused or version in self.refused:
            return f"E: Failed to fetch http://{place}/{version}.dsc  404  Not Found"
        return None


LISTED = ["1.6.39-2", "1.6.39-2+deb12u10", "1.6.39-2+deb12u9"]
ARCHIVE = {"archive.example": LISTED}
# A point release lists the security update's version in the main archive as
# well, whose source may be only in the security archive.
POINT_RELEASE = {"archive.example": ["1.6.39-2", "1.6.39-2+deb12u10"],
                 "security.example": ["1.6.39-2+deb12u10"]}


class NewestFetchable(unittest.TestCase):
    def test_the_newest_listed_when_it_is_fetchable(self):
        apt = FakeApt(refused=set())
        fetched = tool.newest_fetchable("libpng1.6", ARCHIVE, apt.fetch)
        self.assertEqual((fetched.version, fetched.failures), ("1.6.39-2+deb12u10", {}))
        self.assertEqual(apt.asked, [("archive.example", "1.6.39-2+deb12u10")])
        self.assertTrue(tool.fetch_account(fetched, "src").endswith("into src, the newest listed"))

    def test_older_ones_in_turn_when_the_newest_are_not_fetchable(self):
        apt = FakeApt(refused={"1.6.39-2+deb12u10", "1.6.39-2+deb12u9"})
        fetched = tool.newest_fetchable("libpng1.6", ARCHIVE, apt.fetch)
        self.assertEqual(fetched.version, "1.6.39-2")
        self.assertEqual([version for _, version in apt.asked], ["1.6.39-2+deb12u10", "1.6.39-2+deb12u9", "1.6.39-2"])
        self.assertEqual(tool.fetch_account(fetched, "src"), textwrap.dedent("""\
            fetched the libpng1.6 source 1.6.39-2 into src, not the newest listed:
              1.6.39-2+deb12u10 could not be fetched:
                E: Failed to fetch http://archive.example/1.6.39-2+deb12u10.dsc  404  Not Found
              1.6.39-2+deb12u9 could not be fetched:
                E: Failed to fetch http://archive.example/1.6.39-2+deb12u9.dsc  404  Not Found""").rstrip("\n"))

    def test_a_version_comes_from_the_next_place_that_lists_it_when_the_first_has_not_its_source(self):
        apt = FakeApt(refused={("archive.example", "1.6.39-2+deb12u10")})
        fetched = tool.newest_fetchable("libpng1.6", POINT_RELEASE, apt.fetch)
        self.assertEqual((fetched.version, fetched.failures), ("1.6.39-2+deb12u10", {}))
        self.assertEqual(apt.asked, [("archive.example", "1.6.39-2+deb12u10"),
                                     ("security.example", "1.6.39-2+deb12u10")])

    def test_a_version_no_place_has_gives_every_place_s_reason_before_the_older_one_is_tried(self):
        apt = FakeApt(refused={"1.6.39-2+deb12u10"})
        fetched = tool.newest_fetchable("libpng1.6", POINT_RELEASE, apt.fetch)
        self.assertEqual(fetched.version, "1.6.39-2")
        self.assertEqual(apt.asked, [("archive.example", "1.6.39-2+deb12u10"),
                                     ("security.example", "1.6.39-2+deb12u10"), ("archive.example", "1.6.39-2")])
        self.assertEqual(fetched.failures, {
            "1.6.39-2+deb12u10": "E: Failed to fetch http://archive.example/1.6.39-2+deb12u10.dsc  404  Not Found\n"
                                 "E: Failed to fetch http://security.example/1.6.39-2+deb12u10.dsc  404  Not Found"})
        self.assertEqual(fetched.listed, ["1.6.39-2+deb12u10", "1.6.39-2"])

    def test_none_fetchable_is_an_error_with_every_reason(self):
        with self.assertRaises(tool.SourceError) as raised:
            tool.newest_fetchable("libpng1.6", ARCHIVE, FakeApt(refused=set(LISTED)).fetch)
        message = str(raised.exception)
        self.assertTrue(message.startswith("could not fetch the libpng1.6 source package:\n"), message)
        for version in LISTED:
            self.assertIn(f"E: Failed to fetch http://archive.example/{version}.dsc", message)


class AgainstTheInstalledLibrary(unittest.TestCase):
    def comparison(self, refused, installed):
        fetched = tool.newest_fetchable("libpng1.6", ARCHIVE, FakeApt(refused).fetch)
        return tool.comparison(fetched, "libpng16-16", installed)

    def test_as_new_as_the_installed_one_says_no_more(self):
        self.assertEqual(self.comparison(set(), "1.6.39-2+deb12u10"),
                         "the libpng1.6 source 1.6.39-2+deb12u10, not older than the system's libpng16-16 "
                         "(built from 1.6.39-2+deb12u10)")

    def test_older_says_why_in_apt_s_words(self):
        self.assertEqual(self.comparison({"1.6.39-2+deb12u10"}, "1.6.39-2+deb12u10"),
                         "the libpng1.6 source 1.6.39-2+deb12u9, older than the system's libpng16-16 "
                         "(built from 1.6.39-2+deb12u10): the newer source was not fetchable from the machine's "
                         "apt sources:\n"
                         "  1.6.39-2+deb12u10 could not be fetched:\n"
                         "    E: Failed to fetch http://archive.example/1.6.39-2+deb12u10.dsc  404  Not Found")

    def test_older_and_the_installed_source_not_listed(self):
        text = self.comparison(set(), "1.6.39-2+deb12u11")
        self.assertTrue(text.endswith("apt sources:\n  no source as new as 1.6.39-2+deb12u11 is listed"), text)


if __name__ == "__main__":
    unittest.main()
