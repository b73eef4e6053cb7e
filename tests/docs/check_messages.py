#!/usr/bin/env python3
"""Checks that the documents give the messages that the program's code can
raise, both ways:

- every message of the code under src/ has its entry under DIAGNOSTICS in the
  manual page, doc/vellir-compose.1;
- every entry there is a message of the code;
- every "Error: ..." line that README.md, CONTRIBUTING.md, doc/*.md,
  doc/windows-readme.txt or the rest of the manual page quotes is one.

The messages are read from the code, not listed here. A message is:

- the text given to a constructor of one of the error classes (the classes
  derived from Failure), where it holds a string literal: its literals are the
  message's fixed text, anything else (a file name, libpng's own words) a
  variable part;
- the text that an error class's print() writes;
- a string literal that is a whole report line, "Error: " and its message, as
  the fault lines are;
- the prefix of a PngCall, which becomes an error of that prefix and
  libpng's own text.

A variable part matches a variable part of an entry (its italic words in the
manual page) or, where a document fills it in, one word: the name of a file,
a library or a function. Each difference is printed with the place it stands
and, for the other side, the nearest message or entry.

  check_messages.py --root DIR
      prints what it checked, or each difference (and exits 1)."""

import argparse
import difflib
import re
import sys
from dataclasses import dataclass
from pathlib import Path

MANUAL = "doc/vellir-compose.1"
QUOTING = ("README.md", "CONTRIBUTING.md", "doc/*.md", "doc/windows-readme.txt")
PREFIX = "Error: "
# A variable part of a message, in the form in which a document's message is matched.
SLOT = "\0"


@dataclass(frozen=True)
class Message:
    """A message as fixed text and variable parts (None), where it stands."""
    parts: tuple
    place: str

    def text(self, slot_names=None):
        names = iter(slot_names or ())
        return "".join(part if part is not None else f"<{next(names, '…')}>" for part in self.parts)


@dataclass(frozen=True)
class Written:
    """A message that a document gives: its fixed text with SLOT for each variable part."""
    text: str
    shown: str
    place: str


def code_pattern(message):
    # A variable part stands for a document's variable part or one word that fills it in.
    return re.compile("".join(re.escape(part) if part is not None else f"(?:{SLOT}|[^\\s{SLOT}]+)"
                              for part in message.parts))


def agree(message, written):
    return code_pattern(message).fullmatch(written.text) is not None


# The code

def without_comments(text):
    """The C++ text with its comments blanked out, its literals and line numbers kept."""
    result, index = [], 0
    literal = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')
    while index < len(text):
        if text.startswith("//", index):
            end = text.find("\n", index)
            end = len(text) if end < 0 else end
            result.append(" " * (end - index))
            index = end
        elif text.startswith("/*", index):
            end = text.find("*/", index + 2)
            end = len(text) if end < 0 else end + 2
            result.append(re.sub(r"[^\n]", " ", text[index:end]))
            index = end
        else:
            found = literal.match(text, index)
            if found and text[index] in "\"'" and not (text[index] == "'" and index and text[index - 1].isalnum()):
                result.append(found[0])
                index = found.end()
            else:
                result.append(text[index])
                index += 1
    return "".join(result)


STRING = re.compile(r'"((?:\\.|[^"\\\n])*)"')
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", "'": "'", '"': '"', "0": "\0"}


def unescape(body):
    return re.sub(r"\\(.)", lambda found: ESCAPES.get(found[1], found[1]), body)


def balanced(text, open_at):
    """The text between the parenthesis or brace at open_at and the one that closes it."""
    closing = {"(": ")", "{": "}"}[text[open_at]]
    depth, index = 0, open_at
    while index < len(text):
        if text[index] in "\"'":
            found = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'').match(text, index)
            if found:
                index = found.end()
                continue
        if text[index] == text[open_at]:
            depth += 1
        elif text[index] == closing:
            depth -= 1
            if depth == 0:
                return text[open_at + 1:index]
        index += 1
    return text[open_at + 1:]


def top_level_split(expression, separator):
    pieces, depth, current = [], 0, ""
    for piece in re.split(r'("(?:\\.|[^"\\\n])*"|[()])', expression):
        if piece == "(":
            depth += 1
        elif piece == ")":
            depth -= 1
        if depth == 0 and not piece.startswith('"'):
            *done, piece = piece.split(separator)
            if done:
                pieces.append(current + done[0])
                pieces += done[1:]
                current = ""
        current += piece
    return pieces + [current]


def concatenation(expression):
    """A message's parts from an expression that adds strings: its literals,
    bare or made a std::string, and None for anything else."""
    parts = []
    for piece in top_level_split(expression, "+"):
        piece = piece.strip()
        bare = re.fullmatch(r'(?:std::string(?:_view)?\s*\(\s*)?((?:"(?:\\.|[^"\\\n])*"\s*)+)\)?', piece)
        outside = STRING.sub("", bare[0]) if bare else ""
        if bare and outside.count("(") == outside.count(")"):
            parts.append("".join(unescape(body) for body in STRING.findall(bare[1])))
        else:
            parts.append(None)
    return merged(parts)


def merged(parts):
    result = []
    for part in parts:
        if part == "":
            continue
        if result and part is not None and result[-1] is not None:
            result[-1] += part
        elif not (part is None and result and result[-1] is None):
            result.append(part)
    return tuple(result)


def printed(format_text):
    """A printf format's parts: its conversions are variable parts."""
    pieces = re.split(r"%[-+ #0-9.]*(?:hh|h|ll|l|z|j|t)?[diouxXsc]", format_text)
    parts = []
    for index, piece in enumerate(pieces):
        if index:
            parts.append(None)
        parts.append(piece.replace("%%", "%"))
    return merged(parts)


def without_line_end(parts):
    if parts and parts[-1] is not None:
        parts = parts[:-1] + (parts[-1].rstrip("\r\n"),)
    return merged(parts)


def failure_classes(sources):
    bases = {}
    for text in sources.values():
        for found in re.finditer(r"\bclass\s+(\w+)(?:\s+final)?\s*:\s*public\s+(\w+)", text):
            bases[found[1]] = found[2]
    classes, grown = {"Failure"}, True
    while grown:
        grown = False
        for name, base in bases.items():
            if base in classes and name not in classes:
                classes.add(name)
                grown = True
    return classes


def code_messages(root):
    sources = {path.relative_to(root).as_posix(): without_comments(path.read_text(encoding="utf-8"))
               for path in sorted((root / "src").rglob("*")) if path.suffix in (".cpp", ".h")}
    classes = failure_classes(sources)
    construction = re.compile(rf"\b({'|'.join(sorted(classes))})\s*\(")
    messages = []
    for name, text in sources.items():
        def place(offset):
            return f"{name}:{text.count(chr(10), 0, offset) + 1}"

        for found in construction.finditer(text):
            argument = balanced(text, found.end() - 1)
            if STRING.search(argument):
                messages.append(Message(concatenation(argument), place(found.start())))
        for found in re.finditer(rf"\b(?:{'|'.join(sorted(classes))})::print\s*\(\s*\)\s*const\s*\{{", text):
            body = balanced(text, found.end() - 1)
            for call in re.finditer(r"\b(printf|fputs|puts)\s*\(\s*((?:\"(?:\\.|[^\"\\\n])*\"\s*)+)", body):
                literal = "".join(unescape(body) for body in STRING.findall(call[2]))
                parts = printed(literal) if call[1] == "printf" else (literal,)
                messages.append(Message(without_line_end(parts), place(found.start() + call.start())))
        for found in STRING.finditer(text):
            literal = unescape(found[1])
            if literal.startswith(PREFIX) and literal[len(PREFIX):].strip():
                messages.append(Message(without_line_end((literal[len(PREFIX):],)), place(found.start())))
        for found in re.finditer(r"\bPngCall\s+\w+\s*\(", text):
            prefixes = STRING.findall(balanced(text, found.end() - 1))
            if prefixes:
                messages.append(Message((unescape(prefixes[-1]), None), place(found.start())))
    return messages


# The documents

TROFF_ESCAPES = {r"\(aq": "'", r"\(ha": "^", r"\(lq": "\u201c", r"\(rq": "\u201d", r"\-": "-", r"\e": "\\",
                 r"\&": "", r"\fB": "", r"\fI": "", r"\fP": "", r"\fR": ""}


def troff_text(text):
    for escape, character in TROFF_ESCAPES.items():
        text = text.replace(escape, character)
    return text


def macro_arguments(text):
    return [quoted or bare for quoted, bare in re.findall(r'"([^"]*)"|(\S+)', text)]


def entry(line, place):
    """The message that a tag line under DIAGNOSTICS gives: bold is fixed
    text, italic a variable part."""
    macro, _, rest = line.partition(" ")
    arguments = [troff_text(argument) for argument in macro_arguments(rest)]
    fonts = {".B": "B", ".I": "I", ".BI": "BI", ".IB": "IB"}.get(macro)
    if fonts is None:
        return None
    if len(fonts) == 1:
        arguments, fonts = [" ".join(arguments)], fonts
    text, shown = "", ""
    for index, argument in enumerate(arguments):
        italic = fonts[index % len(fonts)] == "I"
        text += SLOT if italic else argument
        shown += f"<{argument}>" if italic else argument
    return Written(text, shown, place)


def manual_messages(root):
    """The entries under DIAGNOSTICS, and the report lines quoted elsewhere in the page."""
    entries, quoted, section, tag_next = [], [], None, False
    for number, line in enumerate((root / MANUAL).read_text(encoding="utf-8").splitlines(), 1):
        place = f"{MANUAL}:{number}"
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
            continue
        if section == "DIAGNOSTICS":
            if line.startswith((".TP", ".TQ")):
                tag_next = True
            elif tag_next and not line.startswith(".PD"):
                tag_next = False
                written = entry(line, place)
                if written is not None:
                    entries.append(written)
            continue
        quoted += quotes(troff_text(line), place)
    return entries, quoted


def quotes(text, place):
    """The report lines that a line of a document quotes: "Error: " and a
    message, in a code span, in double quotes, or alone on the line."""
    found = re.findall(r"`Error: ([^`]*)`", text) + re.findall(r'"Error: ([^"]*)"', text)
    found += re.findall(r"^\s*Error: (.*)$", text)
    return [Written(message.strip(), PREFIX + message.strip(), place) for message in found if message.strip()]


def quoted_messages(root):
    quoted = []
    for pattern in QUOTING:
        for path in sorted(root.glob(pattern)):
            name = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                quoted += quotes(line, f"{name}:{number}")
    return quoted


# The check

def nearest(text, candidates, shown):
    """The candidate most like `text`, as the place it stands and what it says."""
    if not candidates:
        return "none"
    best = max(candidates, key=lambda candidate: difflib.SequenceMatcher(None, text, shown(candidate)).ratio())
    return f"{best.place} {shown(best)!r}"


def check(root):
    messages = code_messages(root)
    entries, quoted_in_manual = manual_messages(root)
    quoted = quoted_in_manual + quoted_messages(root)
    errors = []
    for message in messages:
        if not any(agree(message, written) for written in entries):
            errors.append(f"{message.place}: the message {message.text()!r} has no entry under DIAGNOSTICS in "
                          f"{MANUAL} (nearest: {nearest(message.text(), entries, lambda w: w.shown)})")
    for written in entries:
        if not any(agree(message, written) for message in messages):
            errors.append(f"{written.place}: DIAGNOSTICS gives {written.shown!r}, which is no message of src/ "
                          f"(nearest: {nearest(written.shown, messages, Message.text)})")
    for written in quoted:
        if not any(agree(message, written) for message in messages):
            errors.append(f"{written.place}: quotes {written.shown!r}, which is no message of src/ "
                          f"(nearest: {nearest(written.text, messages, Message.text)})")
    return errors, messages, entries, quoted


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, required=True)
    errors, messages, entries, quoted = check(parser.parse_args().root.resolve())
    if errors:
        print("\n".join(errors))
        return 1
    print(f"the documents give the code's messages: {len(messages)} messages of src/, {len(entries)} entries "
          f"under DIAGNOSTICS in {MANUAL}, {len(quoted)} report lines quoted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
