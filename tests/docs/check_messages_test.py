#!/usr/bin/env python3
"""The message check over small made-up trees: sources that raise messages
in each of the ways the program does, a manual page whose DIAGNOSTICS give
them, and documents that quote report lines."""

import unittest
from pathlib import Path

from made_up_tree import run_checker

CHECKER = Path(__file__).with_name("check_messages.py")

# One message of each kind the checker reads from the code.
SOURCES = {
    "src/main/failure.h": """class Failure { };
class Exception : public Failure {
public:
    explicit Exception(std::string message) : message_(std::move(message)) { }  // no literal: no message
};
class Error : public Exception { };
class OpenError final : public Error {
public:
    explicit OpenError(std::string_view name) : Error("file '" + std::string(name) + "' not found") { }
};
class AssertError final : public Failure { };
class Unrelated { };
""",
    "src/main/failure.cpp": """// throw Exception("a message in a comment is none");
void AssertError::print() const
{
    std::printf("AssertError Failure %s(%u)\\n", file_, line_);
}
void report() { std::fputs("Error: ", stdout); }
""",
    "src/reader.cpp": """void load()
{
    PngCall call(stream, "loadPNG: ");
    throw Exception("File is not a PNG image.");
    throw Exception(std::string("libpng: ") + message);
    throw Exception(std::string(call.errorPrefix()) + message);  /* no literal: no message */
    Unrelated("not a message");
}
""",
    "src/faults.h": 'inline constexpr std::string_view faults[] {"Error: Stack Overflow"};\n',
}
MANUAL = r""".TH X 1
.SH DESCRIPTION
Exactly one line, starting with
.RB \(lq "Error: " \(rq.
.SH DIAGNOSTICS
.TP
.B file \(aqblinded.png\(aq not found
Missing.
.TP
.B File is not a PNG image.
No signature.
.TP
.BI "loadPNG: " text
libpng refused the file.
.TP
.BI "libpng: " text
libpng failed.
.TP
.PD 0
.B Stack Overflow
.PD
A fault.
.TP
.BI "AssertError Failure " file ( line )
A bug.
.SH EXAMPLES
.nf
Error: file \(aqblinded.png\(aq not found
.fi
"""
README = "A run ends with one line, `Error: ` and a message, such as `Error: File is not a PNG image.`.\n"
WINDOWS_README = 'The program prints "Error: " and a message:\n\n    Error: file \'blah.png\' not found\n'


def check(sources=None, manual=MANUAL, readme=README, windows_readme=WINDOWS_README):
    return run_checker(CHECKER, {**SOURCES, **(sources or {}), "doc/vellir-compose.1": manual, "README.md": readme,
                                 "doc/windows-readme.txt": windows_readme})


class Agreeing(unittest.TestCase):
    def test_documents_that_give_every_message_pass(self):
        status, lines = check()
        self.assertEqual((status, lines), (0, ["the documents give the code's messages: 6 messages of src/, "
                                               "6 entries under DIAGNOSTICS in doc/vellir-compose.1, "
                                               "3 report lines quoted"]))


class Differing(unittest.TestCase):
    def test_a_message_reworded_in_the_code_alone_names_the_documents(self):
        reworded = SOURCES["src/reader.cpp"].replace("File is not a PNG image.", "File is no PNG image.")
        status, lines = check({"src/reader.cpp": reworded})
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "src/reader.cpp:4: the message 'File is no PNG image.' has no entry under DIAGNOSTICS in "
            "doc/vellir-compose.1 (nearest: doc/vellir-compose.1:10 'File is not a PNG image.')",
            "doc/vellir-compose.1:10: DIAGNOSTICS gives 'File is not a PNG image.', which is no message of src/ "
            "(nearest: src/reader.cpp:4 'File is no PNG image.')",
            "README.md:1: quotes 'Error: File is not a PNG image.', which is no message of src/ "
            "(nearest: src/reader.cpp:4 'File is no PNG image.')"])

    def test_a_message_reworded_in_the_manual_page_alone_is_found(self):
        status, lines = check(manual=MANUAL.replace(".B Stack Overflow", ".B Stack overflow"))
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "src/faults.h:1: the message 'Stack Overflow' has no entry under DIAGNOSTICS in doc/vellir-compose.1 "
            "(nearest: doc/vellir-compose.1:20 'Stack overflow')",
            "doc/vellir-compose.1:20: DIAGNOSTICS gives 'Stack overflow', which is no message of src/ "
            "(nearest: src/faults.h:1 'Stack Overflow')"])

    def test_each_kind_of_message_needs_its_entry(self):
        entries = {"a constructor's literals and names": ".B file \\(aqblinded.png\\(aq not found\n",
                   "a call's prefix": '.BI "loadPNG: " text\n', "a literal made a std::string": '.BI "libpng: " text\n',
                   "a report line": ".B Stack Overflow\n", "a print body": '.BI "AssertError Failure " file ( line )\n'}
        for label, tag in entries.items():
            with self.subTest(label):
                status, lines = check(manual=MANUAL.replace(tag, ".B Something else\n"))
                self.assertEqual(status, 1)
                self.assertIn("has no entry under DIAGNOSTICS", lines[0])

    def test_a_variable_part_is_filled_by_one_word_or_left_variable(self):
        cases = {
            "a name of several words": ("Error: file 'my image.png' not found",
                                        "quotes \"Error: file 'my image.png' not found\""),
            "fixed text where the code has a variable part": ("Error: loadPNG: Image too large.",
                                                              "quotes 'Error: loadPNG: Image too large.'"),
            "a message of no kind": ("Error: Out of memory", "quotes 'Error: Out of memory'"),
        }
        for label, (line, wanted) in cases.items():
            with self.subTest(label):
                status, lines = check(windows_readme=f"    {line}\n")
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(f"doc/windows-readme.txt:1: {wanted}, which is no message"),
                                lines)

    def test_an_entry_with_a_variable_part_the_code_has_fixed_is_refused(self):
        status, lines = check(manual=MANUAL.replace(".B File is not a PNG image.", '.BI "File is " text'))
        self.assertEqual(status, 1)
        self.assertIn("doc/vellir-compose.1:10: DIAGNOSTICS gives 'File is <text>', which is no message of src/",
                      lines[1])


if __name__ == "__main__":
    unittest.main()
