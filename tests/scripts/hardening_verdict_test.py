"""scripts/hardening-verdict over made-up outputs of hardening-check for the
installed program; hardening-check itself is never run."""

import subprocess
import unittest
from pathlib import Path

VERDICT = Path(__file__).parents[2] / "scripts" / "hardening-verdict"
PROGRAM = "/usr/bin/vellir-compose"
WANTED = (f"{PROGRAM}:\n"
          " Position Independent Executable: yes\n"
          " Stack protected: yes\n"
          " Fortify Source functions: yes (some protected functions found)\n"
          " Read-only relocations: yes\n"
          " Immediate binding: yes\n"
          " Stack clash protection: unknown, no -fstack-clash-protection instructions found\n"
          " Control flow integrity: no, not found!\n")
UNKNOWN = " Branch Protection: no, not found!\n"
EVERY_PROTECTION_MISSING = ("Control flow integrity: not shown\nFortify Source functions: not shown\n"
                            "Immediate binding: not shown\nPosition Independent Executable: not shown\n"
                            "Read-only relocations: not shown\nStack clash protection: not shown\n"
                            "Stack protected: not shown\n")


def faults(said, listed):
    return f"hardening-check says:\n{said}of which:\n{listed}"


# Each case: what hardening-check said, and the verdict's status, standard
# output and standard error.
CASES = [
    ("each protection as wanted", WANTED, 0, "", ""),
    ("a protection it does not know", WANTED + UNKNOWN, 0,
     "hardening-check says what this check does not know of: Branch Protection: no, not found!\n", ""),
    ("an empty line", WANTED.replace(" Immediate", "\n Immediate"), 0, "", ""),
    ("the last line without its line feed", WANTED.rstrip("\n"), 0, "", ""),
    ("a protection shown otherwise", WANTED.replace("Stack protected: yes", "Stack protected: no, not found!"), 1, "",
     faults(WANTED.replace("Stack protected: yes", "Stack protected: no, not found!"),
            "Stack protected: no, not found! (wanted: yes)\n")),
    ("a protection not shown", WANTED.replace(" Immediate binding: yes\n", ""), 1, "",
     faults(WANTED.replace(" Immediate binding: yes\n", ""), "Immediate binding: not shown\n")),
    ("nothing said", "", 1, "", faults("", EVERY_PROTECTION_MISSING)),
    ("an empty line alone", "\n", 1, "", faults("\n", EVERY_PROTECTION_MISSING)),
]


class HardeningVerdict(unittest.TestCase):
    def test_each_output_gets_its_verdict(self):
        for label, said, status, out, err in CASES:
            with self.subTest(label):
                run = subprocess.run([VERDICT, PROGRAM], input=said, capture_output=True, text=True, check=False)
                self.assertEqual((run.returncode, run.stdout, run.stderr), (status, out, err))


if __name__ == "__main__":
    unittest.main()
