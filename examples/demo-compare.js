// demo-compare.js MADE EXPECTED: compares the blah.png that demo.cmd made with
// the expected one, byte for byte, and says whether they match. It ends with
// status 10 when they do, and with 11 after a line saying what differs when
// they do not: cscript itself ends with 0 or 1 when it cannot run a script or
// the script fails (Wine's with 0), which demo.cmd must take for neither. A
// script, as cmd has no byte comparison that Wine carries out too: Wine's fc
// reports every two files the same.
var files = new ActiveXObject("Scripting.FileSystemObject");
var FOR_READING = 1, FOR_APPENDING = 8, IN_CODE_PAGE = 0, AS_UTF16 = -1;
var MATCH = 10, DIFFERS = 11;
var made = WScript.Arguments(0), expected = WScript.Arguments(1);

function fail(line) {
    WScript.Echo("demo: " + line);
    WScript.Quit(DIFFERS);
}

// A read in the system's code page is no byte read where a character takes
// more than a byte (932, 936, 949, 950, 65001): a pair of bytes becomes one
// character, and bytes that make no character become one and the same.
// Read as UTF-16 instead, each character is two bytes as they are; but such a
// read skips FF FE at the start, the byte order mark, which the character it
// leaves out tells, and an odd last byte makes no character (Wine's read
// leaves it out), so a file of an odd count is read from a copy with a byte
// added, an "x", which every code page writes as that one byte.
function contents(path, copy) {
    var size = files.GetFile(path).Size;
    var text = "";
    if (size > 0) {
        if (size % 2 == 1) {
            files.CopyFile(path, copy, true);
            var appended = files.OpenTextFile(copy, FOR_APPENDING, false, IN_CODE_PAGE);
            appended.Write("x");
            appended.Close();
            path = copy;
        }
        var stream = files.OpenTextFile(path, FOR_READING, false, AS_UTF16);
        text = stream.Read(size);
        stream.Close();
        var characters = Math.ceil(size / 2);
        if (text.length == characters - 1) {
            text = "\ufeff" + text;
        } else if (text.length != characters) {
            fail("read " + text.length + " characters of " + path + ", not " + characters);
        }
    }
    return {
        size: size,
        at: function (at) {
            var pair = text.charCodeAt(at >> 1);
            return at & 1 ? pair >> 8 : pair & 0xff;
        }
    };
}

if (!files.FileExists(made)) {
    fail("vellir-compose.exe wrote no blah.png");
}
var folder = files.GetParentFolderName(made), madeBytes, expectedBytes;
try {
    madeBytes = contents(made, files.BuildPath(folder, "made.bytes"));
    expectedBytes = contents(expected, files.BuildPath(folder, "expected.bytes"));
} catch (error) {
    fail("cannot read the two blah.png files: " + error.message);
}
var length = Math.min(madeBytes.size, expectedBytes.size);
for (var at = 0; at < length; at++) {
    if (madeBytes.at(at) != expectedBytes.at(at)) {
        fail("blah.png differs from the expected blah.png at byte " + at);
    }
}
if (madeBytes.size != expectedBytes.size) {
    fail("blah.png has " + madeBytes.size + " bytes, the expected blah.png " + expectedBytes.size);
}
WScript.Echo("demo: blah.png is the expected one");
WScript.Quit(MATCH);
