"""cmake/deb_member_modes.py over small ar archives made here."""

import unittest

import deb_member_modes


def member(name, mode, data):
    header = (name.ljust(16) + "0".ljust(12) + "0".ljust(6) + "0".ljust(6) + mode.ljust(8)
              + str(len(data)).ljust(10) + "`\n").encode("ascii")
    return header + data + (b"\n" if len(data) % 2 else b"")


def archive(*members):
    return bytearray(b"!<arch>\n" + b"".join(members))


class MemberModes(unittest.TestCase):
    def test_every_member_gets_0644_and_its_data_stays(self):
        # An odd size pads its member, so the next header starts a byte later.
        made = deb_member_modes.set_member_modes(
            archive(member("debian-binary", "100600", b"2.0\n"), member("control.tar.gz", "100666", b"odd"),
                    member("data.tar.gz", "100700", b"even")))
        self.assertEqual(made, archive(member("debian-binary", "100644", b"2.0\n"),
                                       member("control.tar.gz", "100644", b"odd"),
                                       member("data.tar.gz", "100644", b"even")))

    def test_what_is_no_whole_ar_archive_is_refused(self):
        for label, bytes_ in (("no ar magic", bytearray(b"PK\x03\x04")),
                              ("a header cut short", archive(member("debian-binary", "100600", b"2.0\n"))[:-10])):
            with self.subTest(label):
                with self.assertRaises(ValueError):
                    deb_member_modes.set_member_modes(bytes_)


if __name__ == "__main__":
    unittest.main()
