#!/usr/bin/env python3
"""Runs the zip's demo.cmd under Wine as a user runs it: typed at a command
prompt (cmd /k) in a folder of the user's, with the zip unpacked elsewhere,
in folders whose names have a space and parentheses. As shipped it must end
with status 0; with the expected blah.png changed at its first byte, its last
or between, or a byte longer, with the program unable to run or the
comparison script unable to parse, with status 1 and a line that names what
went wrong. From a folder of the longest path it takes it must pass, and
from one a character longer say that the path is too long. Either way the prompt must still be open
afterwards, in the folder it was in, with the variables it had, and the demo
must have left nothing in %TEMP%, in the user's folder or in the zip's.

Some cases run in a prefix of the check's own whose code page is 932, as a
Japanese Windows has, where characters take one or two bytes: made once per
suite, as its wineboot is slow, under a glibc locale made into a folder of its
own. There the demo's comparison must still be of bytes, and the demo must
say why it cannot compare where .js files belong to another program. The
cases run at one prompt for each prefix, as each run of Wine waits a while
for the programs that it started."""

import argparse
import os
import subprocess
import sys
import tempfile
import zipfile
from dataclasses import dataclass
from pathlib import Path, PurePosixPath

from wine_run import RUN_UNDER_WINE, report_stderr, run, summary

EXPECTED, LIBRARY = "blah.png", "libpng.dll"
# Where the demo's own folder's path reaches this, cmd cannot run the program in it.
LONGEST_FOLDER = 240
# The glibc locale of the prefix with code page 932, and the folder, beside the
# build's prefixes, where that prefix and the locale are kept.
LOCALE, CODE_PAGE_932 = "ja_JP.UTF-8", "cp932"
# Bytes 82 A0 are one character in code page 932, U+3042, and two in a single-byte one.
CODE_PAGE_PROBE = (b"\x82\xa0", 0x3042)
# The program that wineboot associates .js files with, and one that an editor's installer may put there.
SCRIPT_FILES, TEXT_FILES = "JSFile", "txtfile"
# How the last line of a run begins, written by the check's own batch file after the demo.
MARKER = "@@ "


def windows_path(path):
    """The path as Windows programs under Wine name it, on the drive that maps the Unix root."""
    return "Z:" + str(PurePosixPath(path)).replace("/", "\\")


def change_byte(at, value=None):
    """Changes the expected blah.png's byte at `at` (counted from the end when
    negative): to `value`, or to its complement."""
    def change(folder):
        path = folder / EXPECTED
        data = bytearray(path.read_bytes())
        data[at] = data[at] ^ 0xFF if value is None else value
        path.write_bytes(data)
    return change


def lengthen(folder):
    path = folder / EXPECTED
    path.write_bytes(path.read_bytes() + b"\0")


def shorten_and_change_last(folder):
    # An odd number of bytes whose last one differs from the made file's byte there.
    path = folder / EXPECTED
    data = bytearray(path.read_bytes()[:-1])
    data[-1] ^= 0xFF
    path.write_bytes(data)


def begin_with_byte_order_mark(folder):
    # FF FE, which a read of UTF-16 text skips at the start of a file.
    change_byte(0, 0xFF)(folder)
    change_byte(1, 0xFE)(folder)


def remove_library(folder):
    (folder / LIBRARY).unlink()


def cut_comparison(folder):
    # Cut inside its first block, so that the script does not parse.
    path = folder / "demo-compare.js"
    script = path.read_bytes()
    path.write_bytes(script[:script.index(b"{") + 1] + b"\r\n")


def unchanged(folder):
    pass


def folder_of_length(length):
    """A folder under the case's root whose Windows path, with the backslash
    that ends it as the demo has it, is `length` characters long."""
    def folder(root):
        # Each name comes after a backslash, and stays within a Unix file name's 255 bytes.
        left, path = length - len(windows_path(root)) - 1, root
        while left > 201:
            path, left = path / ("d" * 150), left - 151
        if left < 2:
            raise ValueError(f"{root} leaves no room for a folder of {length} characters")
        path = path / ("d" * (left - 1))
        assert len(windows_path(path)) + 1 == length, (path, length)
        return path
    return folder


def named(name):
    return lambda root: root / name


@dataclass
class Setting:
    # Run in the prefix whose code page is 932, rather than the build's.
    code_page_932: bool = False
    # The program that .js files are associated with there.
    scripts: str = SCRIPT_FILES


PLAIN, JAPANESE, SCRIPTS_TAKEN = Setting(), Setting(code_page_932=True), Setting(True, TEXT_FILES)


@dataclass
class Case:
    name: str
    setting: Setting
    folder: object
    change: object
    status: int
    # How a line of the demo's begins, from the size of the shipped blah.png.
    line: object


PROGRAM_FILES = named("Program Files (x86)")
CASES = [
    Case("as shipped", PLAIN, PROGRAM_FILES, unchanged, 0, lambda size: "demo: blah.png is the expected one"),
    Case("first byte changed", PLAIN, PROGRAM_FILES, change_byte(0), 1,
         lambda size: "demo: blah.png differs from the expected blah.png at byte 0"),
    Case("a byte in the middle changed", PLAIN, PROGRAM_FILES, change_byte(1000), 1,
         lambda size: "demo: blah.png differs from the expected blah.png at byte 1000"),
    Case("last byte changed", PLAIN, PROGRAM_FILES, change_byte(-1), 1,
         lambda size: f"demo: blah.png differs from the expected blah.png at byte {size - 1}"),
    Case("last byte of an odd count changed", PLAIN, PROGRAM_FILES, shorten_and_change_last, 1,
         lambda size: f"demo: blah.png differs from the expected blah.png at byte {size - 2}"),
    Case("beginning with a byte order mark", PLAIN, PROGRAM_FILES, begin_with_byte_order_mark, 1,
         lambda size: "demo: blah.png differs from the expected blah.png at byte 0"),
    Case("a byte longer", PLAIN, PROGRAM_FILES, lengthen, 1,
         lambda size: f"demo: blah.png has {size} bytes, the expected blah.png {size + 1}"),
    Case("program cannot run", PLAIN, PROGRAM_FILES, remove_library, 1,
         lambda size: "demo: vellir-compose.exe ended with status 1"),
    # Wine's cscript ends with status 0 when a script does not parse: no verdict, and no match.
    Case("comparison script damaged", PLAIN, PROGRAM_FILES, cut_comparison, 1,
         lambda size: "demo: Windows Script Host could not run demo-compare.js"),
    Case("folder of the longest path", PLAIN, folder_of_length(LONGEST_FOLDER), unchanged, 0,
         lambda size: "demo: blah.png is the expected one"),
    Case("folder of a path too long", PLAIN, folder_of_length(LONGEST_FOLDER + 1), unchanged, 1,
         lambda size: f"demo: the path of the folder that holds demo.cmd is over {LONGEST_FOLDER} characters"),
    Case("as shipped in code page 932", JAPANESE, named("デモ フォルダ"), unchanged, 0,
         lambda size: "demo: blah.png is the expected one"),
    # Read as text in code page 932, this change went unseen, and the next one was named as byte 54.
    Case("byte 52 changed in code page 932", JAPANESE, PROGRAM_FILES, change_byte(52), 1,
         lambda size: "demo: blah.png differs from the expected blah.png at byte 52"),
    Case("byte 60 changed in code page 932", JAPANESE, PROGRAM_FILES, change_byte(60), 1,
         lambda size: "demo: blah.png differs from the expected blah.png at byte 60"),
    # Wine's cscript takes no //E:, so under Wine the demo can only say why it cannot compare.
    Case(".js files taken by another program", SCRIPTS_TAKEN, PROGRAM_FILES, unchanged, 1,
         lambda size: "demo: Windows Script Host could not run demo-compare.js"),
]


class CodePage932:
    """The prefix whose code page is 932, beside the build's prefixes, and the
    locale that it is made and run in, each made once by whichever run of the
    check comes first: the prefix by the first run of Wine in it."""

    def __init__(self):
        self.root = Path(os.environ["VELLIR_WINE_PREFIXES"]) / CODE_PAGE_932
        self.locales = self.root / "locale"

    def make_locale(self):
        if (self.locales / LOCALE).is_dir():
            return
        self.locales.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=self.locales) as making:
            made = Path(making) / LOCALE
            result = subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(made)],
                                    capture_output=True, text=True, check=False)
            if result.returncode != 0:
                raise RuntimeError(f"localedef could not make {LOCALE}: {result.stdout}{result.stderr}")
            try:
                made.rename(self.locales / LOCALE)
            except OSError:
                # Made meanwhile by another run of the check, which the rename does not replace.
                if not (self.locales / LOCALE).is_dir():
                    raise

    def environment(self):
        return ["env", f"VELLIR_WINE_PREFIXES={self.root}", f"LOCPATH={self.locales}",
                f"LANG={LOCALE}", f"LC_ALL={LOCALE}"]

    @staticmethod
    def probe(scratch):
        """A batch file that writes how Windows Script Host reads a character of
        two bytes in code page 932, and the file it writes that into."""
        probe = scratch / "code-page-probe"
        probe.mkdir()
        (probe / "probe.txt").write_bytes(CODE_PAGE_PROBE[0])
        (probe / "probe.js").write_text(
            'var files = new ActiveXObject("Scripting.FileSystemObject");\r\n'
            'WScript.Echo(files.OpenTextFile(WScript.Arguments(0), 1, false, 0).ReadAll().charCodeAt(0));\r\n')
        # The association as wineboot makes it, which a run before may have left taken.
        lines = ["@echo off", f"reg add HKCR\\.js /ve /d {SCRIPT_FILES} /f >nul",
                 f'cscript //nologo "{windows_path(probe / "probe.js")}" "{windows_path(probe / "probe.txt")}"'
                 f' > "{windows_path(probe / "read.txt")}"']
        write_batch(probe / "probe.cmd", lines)
        return probe / "probe.cmd", probe / "read.txt"


def write_batch(path, lines):
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode())


class Laid:
    """A case's folders and files, made before its run: the zip unpacked into
    the case's folder and changed, a folder of the user's to run it from, a
    %TEMP% of its own, and the check's two batch files, run at the prompt
    before the demo and after it."""

    def __init__(self, arguments, scratch, number, case):
        self.number, self.case = number, case
        self.root = scratch / str(number)
        self.folder, self.elsewhere = case.folder(self.root), self.root / "my pictures (2024)"
        self.temp = self.root / "temp (x86) folder"
        for made in (self.folder, self.elsewhere, self.temp):
            made.mkdir(parents=True)
        with zipfile.ZipFile(arguments.zip) as archive:
            archive.extractall(self.folder)
        self.size = (self.folder / EXPECTED).stat().st_size
        case.change(self.folder)
        self.zip_files = snapshot(self.folder)
        self.before, self.after = self.root / "before.txt", self.root / "after.txt"
        lines = ["@echo off", f'set "TEMP={windows_path(self.temp)}"', f'set "TMP={windows_path(self.temp)}"']
        if case.setting.code_page_932:
            # The prefix is the check's own, so each case sets the association it needs.
            lines.append(f"reg add HKCR\\.js /ve /d {case.setting.scripts} /f >nul")
        lines += [f'set > "{windows_path(self.before)}"', f'cd /d "{windows_path(self.elsewhere)}"']
        write_batch(self.root / "before-demo.cmd", lines)
        # No setlocal: the variables are the prompt's, and %ERRORLEVEL% is the demo's status.
        write_batch(self.root / "after-demo.cmd",
                    ["@echo off", f"echo {MARKER}{number} %ERRORLEVEL% %CD%", f'set > "{windows_path(self.after)}"'])

    def batch_files(self):
        """The case at the prompt: the demo by its path, between the check's two batch files."""
        return [self.root / "before-demo.cmd", self.folder / "demo.cmd", self.root / "after-demo.cmd"]

    def faults(self, lines, end):
        """What the run did wrong, from the lines it printed and the rest of the marker line that ended it."""
        if end is None:
            return ["the prompt was closed before the check's batch file after the demo ran"]
        status, _, where = end.partition(" ")
        line = self.case.line(self.size)
        faults = []
        if status != str(self.case.status) or not any(shown.startswith(line) for shown in lines):
            faults.append(f"status {status} and {lines}, wanted status {self.case.status} and a line {line!r}")
        if where != windows_path(self.elsewhere):
            faults.append(f"the prompt was left in {where}, not {windows_path(self.elsewhere)}")
        if not self.before.is_file() or not self.after.is_file():
            faults.append("the check's batch files did not run around the demo")
        elif self.before.read_bytes() != self.after.read_bytes():
            left = set(self.after.read_bytes().splitlines()) - set(self.before.read_bytes().splitlines())
            faults.append(f"the prompt's variables changed: {sorted(left)}")
        for name, place in (("%TEMP%", self.temp), ("the user's folder", self.elsewhere)):
            if any(place.iterdir()):
                faults.append(f"left {sorted(path.name for path in place.iterdir())} in {name}")
        if snapshot(self.folder) != self.zip_files:
            faults.append("changed the files of the zip's folder")
        return faults


def snapshot(folder):
    return {path.relative_to(folder): path.read_bytes() for path in sorted(folder.rglob("*")) if path.is_file()}


def split_by_markers(output):
    """The lines before each marker line, with the rest of that line, by the
    case's number that follows the marker."""
    parts, lines = {}, []
    for shown in output.decode(errors="replace").splitlines():
        if MARKER in shown:
            key, _, rest = shown.split(MARKER, 1)[1].partition(" ")
            parts[key] = (lines, rest)
            lines = []
        else:
            lines.append(shown)
    return parts


def run_session(arguments, scratch, laid, code_page_932):
    """Runs the cases at one prompt, one after another, as a user would type
    them: each run of Wine waits a while for the programs it started, so
    there is one for each prefix. Returns the faults of each case by its number."""
    batch_files, environment = [], []
    if code_page_932:
        try:
            code_page_932.make_locale()
        except (RuntimeError, OSError) as error:
            return {case.number: [f"no prefix of code page 932: {error}"] for case in laid}
        environment = code_page_932.environment()
        probe, read = code_page_932.probe(scratch)
        batch_files.append(probe)
    for case in laid:
        batch_files += case.batch_files()
    # cmd /k takes the quotes off a command line that begins with one, and
    # Wine quotes a path with a space: the first is named from the prompt's folder.
    first, *rest = batch_files
    commands = [str(first.relative_to(scratch)).replace("/", "\\")]
    for path in rest:
        commands += ["&", windows_path(path)]
    commands += ["&", "exit"]
    result = run([*environment, str(RUN_UNDER_WINE), str(arguments.wine), "cmd", "/k", *commands], scratch)
    report_stderr("the prompt in " + ("code page 932" if code_page_932 else "the build's prefix"), result)
    parts = split_by_markers(result.out)
    if code_page_932:
        shown = read.read_bytes().strip() if read.is_file() else b"nothing"
        if shown != str(CODE_PAGE_PROBE[1]).encode():
            fault = (f"Windows Script Host in {code_page_932.root} does not read text in code page 932:"
                     f" it read {shown!r} of {CODE_PAGE_PROBE[0]!r}, not {CODE_PAGE_PROBE[1]}")
            return {case.number: [fault] for case in laid}
    return {case.number: case.faults(*parts.get(str(case.number), ([], None))) for case in laid}


def main():
    parser = argparse.ArgumentParser()
    for option in ("wine", "zip"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    arguments = parser.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vellir-demo-") as scratch:
        laid = [Laid(arguments, Path(scratch), number, case) for number, case in enumerate(CASES)]
        faults = run_session(arguments, Path(scratch), [case for case in laid if not case.case.setting.code_page_932],
                             None)
        faults.update(run_session(arguments, Path(scratch),
                                  [case for case in laid if case.case.setting.code_page_932], CodePage932()))
        for number, case in enumerate(CASES):
            for fault in faults[number]:
                print(f"FAIL {case.name}: {fault}")
            failed += bool(faults[number])
    return summary(failed, len(CASES))


if __name__ == "__main__":
    sys.exit(main())
