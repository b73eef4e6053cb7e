#!/usr/bin/env python3
"""Fetches a Debian source package into a folder, through an apt configuration
of its own: its deb-src entries are derived from the machine's own deb entries,
whatever archive or proxy those use, and its source list, package lists and
cache live in a folder of the caller's choosing, so the system's apt sources
and lists stay as they are.

  debian_source.py fetch PACKAGE DEST --apt-dir DIR
      fetches the newest fetchable version of the source PACKAGE into DEST,
      which is replaced if it holds an earlier fetch and refused if it holds
      anything else, and says which version it is and why newer listed ones
      were not fetched; the account is kept in DEST/fetched.json.
  debian_source.py report DEST --against BINARY
      says which source DEST holds and, when it is older than the one the
      installed binary package BINARY was built from, why.
  debian_source.py release-sources RELEASE --into FILE [--no-updates]
      writes into FILE deb entries for the Debian release RELEASE from the
      archives of the machine's entries for its own release, with RELEASE's
      updates unless --no-updates, and prints the archive of RELEASE itself."""

import argparse
import functools
import itertools
import json
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from dataclasses import asdict, dataclass, field
from pathlib import Path

RECORD = "fetched.json"


class SourceError(Exception):
    pass


# The source formats

# The fields a derived deb-src entry carries over from its deb entry, in the order written.
CARRIED = ("URIs", "Suites", "Components", "Signed-By", "Trusted")
ONE_LINE_OPTIONS = {"signed-by": "Signed-By", "trusted": "Trusted"}
# apt's spellings of false, for the Enabled field.
FALSE = {"no", "false", "off", "without", "disable", "0"}
# apt skips a parts file whose name has any other character.
PART_NAME = re.compile(r"[A-Za-z0-9_.-]+\.(list|sources)")
ONE_LINE_DEB = re.compile(r"deb\s+(?:\[(?P<options>[^\]]*)\]\s*)?(?P<uri>\S+)\s+(?P<suite>\S+)\s*(?P<components>.*)")


def deb822_stanzas(text):
    """The stanzas of a deb822 file, each as {lower-cased field name: value};
    a value's continuation lines are kept as they are, as in an inline key."""
    stanzas, fields, last = [], {}, None
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if not line.strip():
            if fields:
                stanzas.append(fields)
            fields, last = {}, None
        elif line[0] in " \t":
            if last:
                fields[last] += "\n" + line
        else:
            name, _, value = line.partition(":")
            last = name.strip().lower()
            fields[last] = value.strip()
    if fields:
        stanzas.append(fields)
    return stanzas


def deb822_entries(text):
    for fields in deb822_stanzas(text):
        if "deb" in fields.get("types", "").split() and fields.get("enabled", "yes").lower() not in FALSE:
            yield {name: fields[name.lower()] for name in CARRIED if name.lower() in fields}


def one_line_entries(text):
    for line in text.splitlines():
        found = ONE_LINE_DEB.fullmatch(line.partition("#")[0].strip())
        if not found:
            continue
        entry = {"URIs": found["uri"], "Suites": found["suite"]}
        if found["components"]:
            entry["Components"] = " ".join(found["components"].split())
        for option in (found["options"] or "").split():
            name, _, value = option.partition("=")
            if name.lower() in ONE_LINE_OPTIONS:
                entry[ONE_LINE_OPTIONS[name.lower()]] = value
        yield entry


def field_line(name, value):
    # An inline key starts on the line after its field name.
    separator = "" if value.startswith("\n") else " "
    return f"{name}:{separator}{value}\n"


def stanza(entry, types="deb-src"):
    return f"Types: {types}\n" + "".join(field_line(name, entry[name]) for name in CARRIED if name in entry)


def derived_stanzas(files):
    """A deb-src stanza for every enabled deb entry of the (file name, text)
    pairs, one-line (.list) and deb822 (.sources) alike, each stanza once."""
    stanzas = []
    for derived in map(stanza, entries_of(files)):
        if derived not in stanzas:
            stanzas.append(derived)
    return stanzas


def entries_of(files):
    """The enabled deb entries of the (file name, text) pairs, one-line (.list) and deb822 (.sources) alike."""
    for name, text in files:
        yield from deb822_entries(text) if name.endswith(".sources") else one_line_entries(text)


def release_entries(files, machine, release, updates):
    """deb entries for another Debian release from the same archives as the
    machine's entries for its own release: the suite named after the
    machine's release becomes the other's, and its updates (-updates,
    -security and the like) become the other's when updates are wanted;
    suites of other releases are left out."""
    entries = []
    for entry in entries_of(files):
        suites = [release + suite[len(machine):] for suite in entry["Suites"].split()
                  if suite == machine or updates and suite.startswith(machine + "-")]
        derived = dict(entry, Suites=" ".join(suites))
        if suites and derived not in entries:
            entries.append(derived)
    return entries


def active_source_files(main_list, parts):
    """The files apt reads its entries from, as it picks them: the main list and,
    in the parts folder, the files named *.list or *.sources."""
    named = sorted(path for path in parts.glob("*") if PART_NAME.fullmatch(path.name)) if parts.is_dir() else []
    return [path for path in [main_list, *named] if path.is_file()]


def machine_derived(main_list, parts, derive, nothing):
    """What derive makes of the (file name, text) pairs of the machine's source
    files; raises SourceError when there is no source file, or, starting with
    `nothing`, when derive makes nothing of them."""
    files = active_source_files(main_list, parts)
    if not files:
        raise SourceError(f"apt has no source files to take the deb entries from ({main_list}, {parts}/*.sources)")
    derived = derive((path.name, path.read_text()) for path in files)
    if not derived:
        raise SourceError(f"{nothing} in {', '.join(map(str, files))}")
    return derived


def deb_src_stanzas(main_list, parts):
    """The deb-src stanzas derived from the machine's entries."""
    return machine_derived(main_list, parts, derived_stanzas, "no enabled deb entry")


def release_sources(main_list, parts, machine, release, updates):
    """The deb stanzas of release_entries from the machine's entries, and the
    archive that holds the release itself."""
    entries = machine_derived(main_list, parts, lambda files: release_entries(files, machine, release, updates),
                              f"no enabled deb entry for {machine}")
    archive = next((entry["URIs"].split()[0] for entry in entries if release in entry["Suites"].split()), None)
    if archive is None:
        raise SourceError(f"no enabled deb entry for {machine} itself, only for its updates")
    return [stanza(entry, "deb") for entry in entries], archive


# Versions, as dpkg orders them

def _weight(char):
    # A tilde sorts before everything, even the end of the part; letters before other marks.
    return -1 if char == "~" else ord(char) if char.isalpha() else ord(char) + 256


def _runs(part):
    # Each run of non-digits ends with 0, the weight of the end of a part.
    return [(tuple(map(_weight, letters)) + (0,), int(digits or 0))
            for letters, digits in re.findall(r"(\D*)(\d*)", part) if letters or digits]


def _compare_part(a, b):
    for x, y in itertools.zip_longest(_runs(a), _runs(b), fillvalue=((0,), 0)):
        if x != y:
            return -1 if x < y else 1
    return 0


def compare_versions(a, b):
    """Negative, zero or positive as Debian version a is older than, equal to or newer than b."""
    def split(version):
        epoch, _, rest = version.partition(":") if ":" in version else ("0", "", version)
        upstream, _, revision = rest.rpartition("-") if "-" in rest else (rest, "", "")
        return int(epoch), upstream, revision

    (epoch_a, *parts_a), (epoch_b, *parts_b) = split(a), split(b)
    if epoch_a != epoch_b:
        return -1 if epoch_a < epoch_b else 1
    return next((c for c in map(_compare_part, parts_a, parts_b) if c), 0)


def newest_first(versions):
    return sorted(set(versions), key=functools.cmp_to_key(compare_versions), reverse=True)


# Fetching

@dataclass
class Fetched:
    package: str
    version: str
    listed: list
    # Why each newer listed version was not fetched, in apt's words.
    failures: dict = field(default_factory=dict)


def listed_versions(showsrc):
    """The versions that `apt-cache showsrc` lists, newest first."""
    return newest_first(re.findall(r"^Version:\s*(\S+)", showsrc, re.MULTILINE))


def newest_fetchable(package, offers, fetch):
    """Tries the versions newest first, as the newest listed may not be
    fetchable yet, each from the places that list it in the machine's order:
    the main archive may list a version (a security update taken into a point
    release) whose source only the security archive serves. offers maps each
    place to the versions it lists; fetch(place, version) gives None when it
    got it, or the reason."""
    listed = newest_first(version for versions in offers.values() for version in versions)
    failures = {}
    for version in listed:
        reasons = []
        for place in (place for place, versions in offers.items() if version in versions):
            reason = fetch(place, version)
            if reason is None:
                return Fetched(package, version, listed, failures)
            reasons.append(reason)
        failures[version] = "\n".join(reasons)
    raise SourceError(f"could not fetch the {package} source package:\n{describe_failures(failures)}")


def describe_failures(failures):
    return "".join(f"  {version} could not be fetched:\n" + "".join(f"    {line}\n" for line in reason.splitlines())
                   for version, reason in failures.items())


def fetch_account(fetched, dest):
    failures = fetched.failures
    newest = "not the newest listed:\n" + describe_failures(failures) if failures else "the newest listed"
    return f"fetched the {fetched.package} source {fetched.version} into {dest}, {newest}".rstrip("\n")


def comparison(fetched, binary, installed):
    """What the fetched source is, against the source of the installed binary
    package, and why it is older when it is."""
    theirs = f"the system's {binary} (built from {installed})"
    if compare_versions(fetched.version, installed) >= 0:
        return f"the {fetched.package} source {fetched.version}, not older than {theirs}"
    text = f"the {fetched.package} source {fetched.version}, older than {theirs}: " \
           "the newer source was not fetchable from the machine's apt sources:\n" + describe_failures(fetched.failures)
    if compare_versions(fetched.listed[0], installed) < 0:
        text += f"  no source as new as {installed} is listed\n"
    return text.rstrip("\n")


def command(*args, cwd=None):
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True, check=False)
    return done.returncode, done.stdout + done.stderr


def checked(*args):
    status, output = command(*args)
    if status:
        raise SourceError(f"{' '.join(args)} failed:\n{output.rstrip()}")
    return output


def system_source_locations():
    """The machine's main source list and parts folder, as apt is configured."""
    settings = checked("apt-config", "shell", "list", "Dir::Etc::SourceList/f", "parts", "Dir::Etc::SourceParts/d")
    values = dict((name, shlex.split(value)[0]) for name, _, value in
                  (line.partition("=") for line in settings.splitlines()))
    return Path(values["list"]), Path(values["parts"])


class PrivateApt:
    """apt with source list, package lists and cache of its own under one folder."""

    def __init__(self, folder, stanzas):
        folder = folder.absolute()
        for part in ("sources.list.d", "lists/partial", "cache/archives/partial"):
            (folder / part).mkdir(parents=True, exist_ok=True)
        (folder / "deb-src.sources").write_text("\n".join(stanzas))
        self.options = [f"-oDir::Etc::SourceList={folder}/deb-src.sources",
                        f"-oDir::Etc::SourceParts={folder}/sources.list.d",
                        f"-oDir::State::Lists={folder}/lists", f"-oDir::Cache={folder}/cache"]
        checked("apt-get", *self.options, "update", "-qq")

    def versions(self, package):
        # apt-cache answers an entry that lists no such source package with a
        # warning and status 0: any other status is a failure of its own,
        # which must not read as the package not being listed.
        return listed_versions(checked("apt-cache", *self.options, "showsrc", package))

    def fetch(self, package, version, dest):
        """Fetches into a scratch folder beside dest, which takes dest's place
        only when apt succeeds; gives None then, or apt's reason."""
        scratch = Path(tempfile.mkdtemp(dir=dest.parent, prefix=f".{dest.name}."))
        # Readable by apt's own download user, so that apt need not download as root.
        scratch.chmod(0o755)
        status, output = command("apt-get", *self.options, "source", "-qq", f"{package}={version}", cwd=scratch)
        if status:
            shutil.rmtree(scratch)
            # apt's errors say why; its notices about the download's sandbox do not.
            return "\n".join(line for line in output.splitlines() if line.startswith("E:")) or output.strip()
        shutil.rmtree(dest, ignore_errors=True)
        scratch.rename(dest)
        return None


def replaceable(dest):
    """dest, once it is sure that replacing it loses nothing but an earlier fetch."""
    if dest.exists() and any(dest.iterdir()) and not (dest / RECORD).is_file():
        raise SourceError(f"{dest} holds files that no fetch put there; it is left as it is")
    dest.parent.mkdir(parents=True, exist_ok=True)
    return dest


def installed_source(binary):
    """The source version that the installed binary package was built from."""
    status, output = command("dpkg-query", "-W", "-f=${source:Version}\n", binary)
    if status:
        raise SourceError(f"{binary} is not installed: {output.strip()}")
    # Every architecture's copy of a library has the same version, so the first will do.
    return output.split()[0]


def fetch(arguments):
    dest = replaceable(arguments.dest)
    # An apt of its own for each entry, so that a version is fetched from the archive that is asked.
    apts = [PrivateApt(arguments.apt_dir / str(number), [stanza])
            for number, stanza in enumerate(deb_src_stanzas(*system_source_locations()))]
    offers = {apt: apt.versions(arguments.package) for apt in apts}
    if not any(offers.values()):
        raise SourceError(f"no {arguments.package} source package is listed by the machine's deb entries")
    fetched = newest_fetchable(arguments.package, offers,
                               lambda apt, version: apt.fetch(arguments.package, version, dest))
    (dest / RECORD).write_text(json.dumps(asdict(fetched), indent=2) + "\n")
    print(fetch_account(fetched, dest))


def machine_release():
    """The code name of the machine's own Debian release."""
    fields = dict(line.partition("=")[::2] for line in Path("/etc/os-release").read_text().splitlines())
    if not fields.get("VERSION_CODENAME"):
        raise SourceError("/etc/os-release names no release (VERSION_CODENAME)")
    return shlex.split(fields["VERSION_CODENAME"])[0]


def release(arguments):
    stanzas, archive = release_sources(*system_source_locations(), machine_release(), arguments.release,
                                       not arguments.no_updates)
    arguments.into.write_text("\n".join(stanzas))
    print(archive)


def report(arguments):
    record = arguments.dest / RECORD
    if not record.is_file():
        raise SourceError(f"{record} is missing: no source was fetched into {arguments.dest}")
    fetched = Fetched(**json.loads(record.read_text()))
    print(comparison(fetched, arguments.against, installed_source(arguments.against)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    steps = parser.add_subparsers(dest="step", required=True)
    fetching = steps.add_parser("fetch")
    fetching.add_argument("package")
    fetching.add_argument("dest", type=Path)
    fetching.add_argument("--apt-dir", type=Path, required=True)
    reporting = steps.add_parser("report")
    reporting.add_argument("dest", type=Path)
    reporting.add_argument("--against", required=True)
    releasing = steps.add_parser("release-sources")
    releasing.add_argument("release")
    releasing.add_argument("--into", type=Path, required=True)
    releasing.add_argument("--no-updates", action="store_true")
    arguments = parser.parse_args()
    try:
        {"fetch": fetch, "report": report, "release-sources": release}[arguments.step](arguments)
    except SourceError as error:
        print(f"{parser.prog}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
