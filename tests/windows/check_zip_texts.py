#!/usr/bin/env python3
"""Reads the text files of the zip as a Windows user gets them: each with CR
LF line ends, which cmd needs to find a batch file's labels and every Notepad
to show the lines; and README.txt as its source in doc/ with each placeholder
filled in by what the zip's own binaries say: the program's width from its
PE header, and the libpng and zlib versions from the texts that each library
builds into libpng.dll."""

import argparse
import re
import sys
import zipfile
from pathlib import Path

from pe_image import AMD64, I386, Image
from wine_run import summary

README, PROGRAM, LIBRARY = "README.txt", "vellir-compose.exe", "libpng.dll"
BITS = {I386: "32", AMD64: "64"}
PLACEHOLDER = re.compile(rb"@([A-Za-z_][A-Za-z0-9_]*)@")
# What libpng's png_get_header_version and zlib's deflate and inflate notices
# say, in the data of any library built from them.
LIBPNG_VERSION = re.compile(rb"libpng version (\d+(?:\.\d+)+)")
ZLIB_VERSION = re.compile(rb"[di]nflate (\d+(?:\.\d+)+) Copyright")


def line_end_faults(name, data):
    faults = []
    bare_lf = len(re.findall(rb"(?<!\r)\n", data))
    bare_cr = len(re.findall(rb"\r(?!\n)", data))
    if bare_lf or bare_cr:
        faults.append(f"{name}: {bare_lf} lines end in LF alone and {bare_cr} in CR alone, not in CR LF")
    if not data.endswith(b"\r\n"):
        faults.append(f"{name}: its last line has no CR LF")
    return faults


def one_version(pattern, data, what):
    versions = sorted(set(pattern.findall(data)))
    if len(versions) != 1:
        raise ValueError(f"{LIBRARY} names {len(versions)} versions of {what}: {versions}")
    return versions[0]


def readme_faults(archive, source):
    values = {
        b"VELLIR_WINDOWS_BITS": BITS.get(Image(archive.read(PROGRAM)).machine, "").encode(),
        b"VELLIR_LIBPNG_VERSION": one_version(LIBPNG_VERSION, archive.read(LIBRARY), "libpng"),
        b"VELLIR_ZLIB_VERSION": one_version(ZLIB_VERSION, archive.read(LIBRARY), "zlib"),
    }
    unknown = sorted({name.decode() for name in PLACEHOLDER.findall(source)} - {name.decode() for name in values})
    if unknown:
        return [f"the source of {README} has placeholders that no binary of the zip tells: {unknown}"]
    shipped = archive.read(README)
    # Each library's version beside its own name, whatever the source says.
    faults = []
    for library, version in ((b"libpng", values[b"VELLIR_LIBPNG_VERSION"]), (b"zlib", values[b"VELLIR_ZLIB_VERSION"])):
        named = re.findall(rb"\b" + library + rb" (\S*\d)", shipped)
        if named != [version] * max(len(named), 1):
            faults.append(f"{README} names {library.decode()} {named}, where {LIBRARY} holds {version.decode()}")
    wanted = PLACEHOLDER.sub(lambda match: values[match.group(1)], source).replace(b"\n", b"\r\n")
    if shipped == wanted:
        return faults
    shipped_lines, wanted_lines = shipped.split(b"\r\n"), wanted.split(b"\r\n")
    for number, (line, want) in enumerate(zip(shipped_lines, wanted_lines), 1):
        if line != want:
            return faults + [f"{README} line {number} is {line[:200]!r}, not {want[:200]!r}"]
    return faults + [f"{README} has {len(shipped_lines)} lines, not {len(wanted_lines)}"]


def main():
    parser = argparse.ArgumentParser()
    for option in ("zip", "readme-source"):
        parser.add_argument(f"--{option}", type=lambda path: Path(path).absolute(), required=True)
    arguments = parser.parse_args()
    cases = {}
    with zipfile.ZipFile(arguments.zip) as archive:
        # The text files are those with no NUL byte; images and binaries have many.
        texts = sorted(name for name in archive.namelist() if b"\0" not in archive.read(name))
        print(f"the zip's text files: {', '.join(texts)}")
        for name in texts:
            cases[f"{name}'s line ends"] = line_end_faults(name, archive.read(name))
        try:
            if README not in texts:
                raise ValueError(f"the zip has no text file {README}")
            cases[f"{README}'s text"] = readme_faults(archive, arguments.readme_source.read_bytes())
        except ValueError as error:
            cases[f"{README}'s text"] = [str(error)]
    for name, faults in cases.items():
        for fault in faults:
            print(f"FAIL {name}: {fault}")
    return summary(sum(bool(faults) for faults in cases.values()), len(cases))


if __name__ == "__main__":
    sys.exit(main())
