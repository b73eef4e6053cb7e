#!/usr/bin/env python3
"""Checks that README.md, CONTRIBUTING.md and doc/*.md name only what exists,
so that they cannot drift from the scripts and presets they describe:

- every script of ours that a shell code block or an inline code span names
  (scripts/..., bench/..., .ci/...) exists, a block's commands are
  executable, and each --option given to one is one its text knows;
- every preset given to cmake, cmake --build, cmake --workflow, ctest or
  cpack is a visible preset of that kind in CMakePresets.json;
- every path of the source tree in an inline code span exists;
- every relative link resolves inside the repository, to a heading where it
  names one;
- the shell blocks marked `safe` (```sh safe) run from the repository's top
  and succeed; no other block is run.

  check_docs.py --root DIR
      prints what it checked, or each place that names what is not there
      (and exits 1)."""

import argparse
import json
import re
import shlex
import subprocess
import sys
import unicodedata
from dataclasses import dataclass, field
from pathlib import Path
from urllib.parse import unquote

REQUIRED = ("README.md", "CONTRIBUTING.md")
SHELLS = {"sh", "shell", "bash", "console"}
SAFE = "safe"
SAFE_TIMEOUT = 120
SCRIPT = re.compile(r"(?:\./)?(?:scripts|bench|\.ci)(?:/\S*)?")
TREE_PATH = re.compile(r"(?:\./)?(?:src|tests|doc|cmake|examples)/\S*")
# A path that stands for others, such as scripts/… or tests/<folder>/, is not looked up.
PLACEHOLDER = re.compile(r"[…<]")
PRESET_KINDS = {
    "configure": "configurePresets",
    "build": "buildPresets",
    "test": "testPresets",
    "package": "packagePresets",
    "workflow": "workflowPresets",
}
# Words before the command proper that leave the command itself as it is.
PREFIXES = {"sudo", "exec", "time", "command", "env"}
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})\s*(.*)$")
HEADING = re.compile(r"^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
LINK = re.compile(r"\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
EXTERNAL = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


@dataclass
class Block:
    line: int
    info: list
    lines: list = field(default_factory=list)


@dataclass(frozen=True)
class Finding:
    """A place that names what is not there; a missing document has no line."""
    document: str
    line: int | None
    message: str

    def __str__(self):
        if self.line is None:
            return f"{self.document} {self.message}"
        return f"{self.document}:{self.line}: {self.message}"


@dataclass(frozen=True)
class Checked:
    """Something the checker looked up: a command, a link, a path of the
    tree or a safe block run, and the document it stands in."""
    kind: str
    document: str
    text: str


# How the summary counts each kind of what was checked.
COUNTED = {"command": "commands", "link": "links", "path": "paths", "safe block": "safe blocks run"}


@dataclass
class Document:
    """A markdown file split into its fenced blocks and the prose around them."""
    name: str
    blocks: list = field(default_factory=list)
    prose: list = field(default_factory=list)  # (line number, text)


def parse(name, text):
    document, block, fence = Document(name), None, None
    for number, line in enumerate(text.splitlines(), 1):
        found = FENCE.match(line)
        if block is None and found:
            fence, block = found[1], Block(number, found[2].split())
        elif block is not None:
            if line.strip().startswith(fence[0] * len(fence)) and not line.strip().strip(fence[0]):
                document.blocks.append(block)
                block = None
            else:
                block.lines.append((number, line))
        else:
            document.prose.append((number, line))
    if block is not None:
        document.blocks.append(block)
    return document


def slug(heading):
    """A heading's anchor as the forges make it: the text without its marks,
    in lower case, without punctuation, spaces as hyphens."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading).replace("`", "").lower()
    kept = "".join(c for c in text if c in " -_" or unicodedata.category(c)[0] in "LN")
    return kept.replace(" ", "-")


def anchors(document):
    seen, result = {}, set()
    for _, line in document.prose:
        found = HEADING.match(line)
        if found:
            base = slug(found[1])
            count = seen.get(base, 0)
            seen[base] = count + 1
            result.add(base if count == 0 else f"{base}-{count}")
    return result


def logical_lines(block):
    """The block's commands, each with the number of the line it starts on:
    a line ending in a backslash, && , || or | goes on on the next one; in a
    console block only the lines after a "$ " prompt are commands."""
    console = block.info[:1] == ["console"]
    result, pending, start = [], "", None
    for number, line in block.lines:
        if console and not pending:
            if not line.startswith("$ "):
                continue
            line = line[2:]
        start = start if pending else number
        stripped = line.rstrip()
        if stripped.endswith("\\"):
            pending += stripped[:-1] + " "
            continue
        if re.search(r"(&&|\|\||\|)$", stripped):
            pending += stripped + " "
            continue
        result.append((start, pending + line))
        pending = ""
    if pending:
        result.append((start, pending))
    return result


def simple_commands(line):
    """The simple commands of a shell line, each as its words; raises
    ValueError when the line cannot be read as shell words."""
    lexer = shlex.shlex(line, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    lexer.commenters = "#"
    commands, words = [], []
    for word in lexer:
        if word and all(c in ";&|()" for c in word):
            commands.append(words)
            words = []
        else:
            words.append(word)
    commands.append(words)
    return [words for words in commands if words]


def command_words(words):
    """The words from the command's own name on, past variable assignments and
    prefixes such as env and sudo."""
    index = 0
    while index < len(words):
        word = words[index]
        if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", word) or word in PREFIXES:
            index += 1
        elif index and words[index - 1] == "env" and word.startswith("-"):
            index += 1
        else:
            break
    return words[index:]


def knows_option(text, option):
    """Whether the script's text names `option` whole: a cut one, such as
    --slic of --slice or --with of --with-libpng, is not known."""
    return re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", text) is not None


class Checker:
    def __init__(self, root):
        self.root = root.resolve()
        self.errors, self.checked = [], []
        self.documents = {}
        self.presets = self.read_presets()

    def read_presets(self):
        path = self.root / "CMakePresets.json"
        if not path.is_file():
            return {kind: set() for kind in PRESET_KINDS}
        presets = json.loads(path.read_text(encoding="utf-8"))
        return {kind: {preset["name"] for preset in presets.get(key, []) if not preset.get("hidden")}
                for kind, key in PRESET_KINDS.items()}

    def error(self, document, line, message):
        self.errors.append(Finding(document.name, line, message))

    def looked_at(self, kind, document, text):
        self.checked.append(Checked(kind, document.name, text))

    def load(self):
        names = [name for name in REQUIRED if (self.root / name).is_file()]
        self.errors += [Finding(name, None, "is missing") for name in REQUIRED if name not in names]
        names += sorted(str(path.relative_to(self.root)) for path in (self.root / "doc").glob("*.md"))
        for name in names:
            self.documents[name] = parse(name, (self.root / name).read_text(encoding="utf-8"))

    # Scripts, presets and paths

    def check_script(self, document, line, words, position, in_block):
        path = self.root / words[position].removeprefix("./")
        if not path.exists():
            self.error(document, line, f"{words[position]} does not exist")
            return
        if position != 0 or not path.is_file():
            return
        if in_block and not path.stat().st_mode & 0o111:
            self.error(document, line, f"{words[position]} is not executable")
        text = path.read_text(encoding="utf-8", errors="replace")
        for word in words[1:]:
            option = word.strip("[]").partition("=")[0]
            if re.fullmatch(r"--[A-Za-z0-9][A-Za-z0-9_-]*", option) and not knows_option(text, option):
                self.error(document, line, f"{words[0]} knows no option {option}")

    def check_preset(self, document, line, words):
        tool, rest = words[0], words[1:]
        kind = {"ctest": "test", "cpack": "package"}.get(tool)
        if tool == "cmake":
            kind = "build" if "--build" in rest else "workflow" if "--workflow" in rest else "configure"
        named = []
        for index, word in enumerate(rest):
            if word.startswith("--preset="):
                named.append(word.partition("=")[2])
            elif word == "--preset" or (word == "--workflow" and tool == "cmake"):
                following = rest[index + 1] if index + 1 < len(rest) else ""
                if word == "--preset" or (following and not following.startswith("-")):
                    named.append(following)
        for name in named:
            if name not in self.presets[kind]:
                known = ", ".join(sorted(self.presets[kind])) or "none"
                self.error(document, line, f"{tool}: no {kind} preset {name!r} in CMakePresets.json (there are: {known})")

    def check_command(self, document, line, words, in_block):
        words = command_words(words)
        if not words:
            return
        self.looked_at("command", document, " ".join(words))
        for position, word in enumerate(words):
            if SCRIPT.fullmatch(word) and not PLACEHOLDER.search(word):
                self.check_script(document, line, words, position, in_block)
        if Path(words[0]).name in ("cmake", "ctest", "cpack"):
            self.check_preset(document, line, words)

    def check_tree_path(self, document, line, text):
        self.looked_at("path", document, text)
        pattern = text.removeprefix("./").rstrip("/")
        if not any(self.root.glob(pattern)):
            self.error(document, line, f"{text} does not exist")

    def check_blocks(self, document):
        for block in document.blocks:
            if block.info[:1] and block.info[0] not in SHELLS:
                continue
            for line, text in logical_lines(block):
                try:
                    commands = simple_commands(text)
                except ValueError as problem:
                    self.error(document, line, f"cannot read the command ({problem}): {text.strip()}")
                    continue
                for words in commands:
                    self.check_command(document, line, words, in_block=True)
            if SAFE in block.info[1:]:
                self.run_safe(document, block)

    def run_safe(self, document, block):
        script = "\n".join(line for _, line in block.lines)
        self.looked_at("safe block", document, script)
        try:
            done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script], cwd=self.root,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=SAFE_TIMEOUT, check=False)
        except subprocess.TimeoutExpired:
            self.error(document, block.line, f"the safe block did not end within {SAFE_TIMEOUT} s")
            return
        if done.returncode:
            output = (done.stdout + done.stderr).strip()[-600:]
            self.error(document, block.line, f"the safe block failed with status {done.returncode}: {output}")

    def check_spans(self, document, line, text):
        for span in (found[2].strip() for found in CODE_SPAN.finditer(text)):
            try:
                commands = simple_commands(span)
            except ValueError:
                continue
            for words in commands:
                if SCRIPT.fullmatch(words[0]) or words[0] in ("cmake", "ctest", "cpack"):
                    self.check_command(document, line, words, in_block=False)
                elif len(words) == 1 and TREE_PATH.fullmatch(words[0]) and not PLACEHOLDER.search(words[0]):
                    self.check_tree_path(document, line, words[0])

    # Links

    def check_link(self, document, line, target):
        if EXTERNAL.match(target):
            return
        self.looked_at("link", document, target)
        path, _, anchor = unquote(target).partition("#")
        source = self.root / document.name
        linked = (source.parent / path).resolve() if path else source
        if not linked.is_relative_to(self.root):
            self.error(document, line, f"link {target!r} leads out of the repository")
        elif not linked.exists():
            self.error(document, line, f"link {target!r} leads nowhere")
        elif anchor and linked.suffix == ".md":
            name = str(linked.relative_to(self.root))
            linked_document = self.documents.get(name) or parse(name, linked.read_text(encoding="utf-8"))
            if anchor not in anchors(linked_document):
                self.error(document, line, f"link {target!r}: {name} has no heading with the anchor #{anchor}")

    def check_prose(self, document):
        for line, text in document.prose:
            self.check_spans(document, line, text)
            reference = REFERENCE.match(text)
            targets = [reference[1]] if reference else []
            targets += [found[1] for found in LINK.finditer(CODE_SPAN.sub("", text))]
            for target in targets:
                self.check_link(document, line, target)

    def run(self):
        self.load()
        for document in self.documents.values():
            found = len(self.errors)
            self.check_blocks(document)
            self.check_prose(document)
            # In the order of the document's lines, whether in a block or in prose.
            self.errors[found:] = sorted(self.errors[found:], key=lambda error: error.line)
        return self.errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, required=True)
    checker = Checker(parser.parse_args().root)
    errors = checker.run()
    if errors:
        print("\n".join(map(str, errors)))
        return 1
    kinds = [checked.kind for checked in checker.checked]
    counts = ", ".join(f"{kinds.count(kind)} {what}" for kind, what in COUNTED.items())
    print(f"documents name only what exists: {', '.join(checker.documents)} ({counts})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
