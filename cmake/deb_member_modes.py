"""deb_member_modes.py <package>...: gives each member of the ar archives (the
Debian packages) named the mode 0644, in place. CPack writes a member's mode
as the file it packed had it, which the builder's umask chose."""

import sys

MAGIC = b"!<arch>\n"
HEADER = 60
MODE = slice(40, 48)
SIZE = slice(48, 58)


def set_member_modes(archive):
    """The archive's bytes with each member header's mode 0644."""
    if archive[:len(MAGIC)] != MAGIC:
        raise ValueError("not an ar archive")
    at = len(MAGIC)
    while at < len(archive):
        header = archive[at:at + HEADER]
        if len(header) < HEADER:
            raise ValueError(f"a member's header is cut short at byte {at}")
        archive[at + MODE.start:at + MODE.stop] = b"100644".ljust(MODE.stop - MODE.start)
        size = int(header[SIZE].decode("ascii"))
        # Each member's data starts at an even offset.
        at += HEADER + size + size % 2
    return archive


def main(paths):
    for path in paths:
        with open(path, "r+b") as package:
            try:
                archive = set_member_modes(bytearray(package.read()))
            except ValueError as error:
                sys.exit(f"deb_member_modes.py: {path}: {error}")
            package.seek(0)
            package.write(archive)


if __name__ == "__main__":
    main(sys.argv[1:])
