"""The Debian changelog that cmake/debian_changelog.py makes of CHANGELOG.md:
Debian's entry format, items wrapped within 80 columns, and a refusal of
anything in a release that is not an item, rather than losing it."""

import unittest
from pathlib import Path

import debian_changelog as tool

PACKAGE, MAINTAINER = "vellir-compose", "The maintainers <maintainers@example.org>"
ROOT = Path(__file__).resolve().parents[2]


class Entries(unittest.TestCase):
    def test_releases_become_entries_in_the_file_order(self):
        text = ("# Changelog\n\nSome words before the first release.\n\n"
                "## 0.2.0 — 2027-01-05\n\n- Faster `loadPng`.\n- A second\n  line joined.\n\n"
                "## 0.1.0 — 2026-12-24\n\n- First.\n")
        self.assertEqual(tool.debian_changelog(text, PACKAGE, MAINTAINER),
                         "vellir-compose (0.2.0) unstable; urgency=medium\n\n"
                         "  * Faster loadPng.\n  * A second line joined.\n\n"
                         " -- The maintainers <maintainers@example.org>  Tue, 05 Jan 2027 00:00:00 +0000\n"
                         "\n"
                         "vellir-compose (0.1.0) unstable; urgency=medium\n\n  * First.\n\n"
                         " -- The maintainers <maintainers@example.org>  Thu, 24 Dec 2026 00:00:00 +0000\n")

    def test_long_items_wrap_within_80_columns_under_their_bullet(self):
        item = " ".join(["word"] * 60)
        lines = tool.debian_changelog(f"## 1.0 — 2026-01-01\n- {item}\n", PACKAGE, MAINTAINER).splitlines()
        body = lines[2:lines.index("", 2)]
        self.assertGreater(len(body), 1)
        self.assertTrue(body[0].startswith("  * word"))
        self.assertTrue(all(line.startswith("    word") for line in body[1:]), body)
        self.assertLessEqual(max(map(len, lines)), 80)
        self.assertEqual(" ".join(line.strip(" *") for line in body), item)

    def test_the_project_changelog_converts(self):
        text = (ROOT / "CHANGELOG.md").read_text(encoding="utf-8")
        self.assertIn("vellir-compose (0.1.0) unstable", tool.debian_changelog(text, PACKAGE, MAINTAINER))


# Each case: a CHANGELOG.md that would lose or garble history, and the words of its refusal.
REFUSED = {
    "a paragraph inside a release": ("## 0.1.0 — 2026-12-24\n- An item.\nA paragraph.\n", "line 3"),
    "an indented line before any item": ("## 0.1.0 — 2026-12-24\n  stray\n", "line 2"),
    "a release without items": ("## 0.2.0 — 2027-01-05\n## 0.1.0 — 2026-12-24\n- First.\n", "0.2.0 has no items"),
    "a heading without a date": ("## 0.1.0\n- First.\n", "no release heading"),
    "no release at all": ("# Changelog\n", "no release heading"),
}


class Refusals(unittest.TestCase):
    def test_a_changelog_that_does_not_fit_the_form_is_refused(self):
        for name, (text, words) in REFUSED.items():
            with self.subTest(name), self.assertRaises(tool.ChangelogError) as raised:
                tool.debian_changelog(text, PACKAGE, MAINTAINER)
            self.assertIn(words, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
