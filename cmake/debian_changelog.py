#!/usr/bin/env python3
"""Writes the Debian changelog of the package from CHANGELOG.md, so the
project keeps one history. Usage: debian_changelog.py CHANGELOG.md PACKAGE MAINTAINER OUTPUT"""
import datetime
import email.utils
import re
import sys
import textwrap

HEADING = re.compile(r"## (?P<version>[0-9][0-9A-Za-z.+~-]*) — (?P<date>\d{4}-\d{2}-\d{2})$")


class ChangelogError(Exception):
    pass


def releases(lines):
    """(version, date, items) for each release heading, in the file's order."""
    found = []
    for number, line in enumerate(lines, 1):
        heading = HEADING.match(line)
        if heading:
            date = datetime.datetime.strptime(heading["date"], "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
            found.append((heading["version"], date, []))
        elif not found or not line.strip():
            continue
        elif line.startswith("- "):
            found[-1][2].append(line[2:].strip())
        elif line.startswith("  ") and found[-1][2]:
            found[-1][2][-1] += " " + line.strip()
        else:
            raise ChangelogError(f"line {number}: a release holds '- ' items only: {line!r}")
    if not found:
        raise ChangelogError("no release heading of the form '## <version> — <YYYY-MM-DD>'")
    for version, _, items in found:
        if not items:
            raise ChangelogError(f"release {version} has no items")
    return found


def debian_entry(package, maintainer, version, date, items):
    # Debian's format: two-space indented items within 80 columns, the date as RFC 2822.
    body = "\n".join(textwrap.fill(item.replace("`", ""), width=80, initial_indent="  * ",
                                   subsequent_indent="    ") for item in items)
    return (f"{package} ({version}) unstable; urgency=medium\n\n{body}\n\n"
            f" -- {maintainer}  {email.utils.format_datetime(date)}\n")


def debian_changelog(text, package, maintainer):
    return "\n".join(debian_entry(package, maintainer, *release) for release in releases(text.splitlines()))


def main(changelog, package, maintainer, output):
    with open(changelog, encoding="utf-8") as source:
        text = source.read()
    try:
        result = debian_changelog(text, package, maintainer)
    except ChangelogError as error:
        sys.exit(f"{changelog}: {error}")
    with open(output, "w", encoding="utf-8") as target:
        target.write(result)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
