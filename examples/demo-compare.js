// demo-compare.js MADE EXPECTED: compares the blah.png that demo.cmd made with
// the expected one, byte for byte, and says whether they match; status 0 when
// they do, 1 when they do not. A script, as cmd has no byte comparison that
// Wine carries out too: Wine's fc reports every two files the same.
var files = new ActiveXObject("Scripting.FileSystemObject");
var made = WScript.Arguments(0), expected = WScript.Arguments(1);

function fail(line) {
    WScript.Echo("demo: " + line);
    WScript.Quit(1);
}

// Read as text in the system's code page; in a single-byte one, as Western
// systems have, each character stands for one byte.
function bytes(path) {
    var size = files.GetFile(path).Size;
    if (size == 0) {
        return "";
    }
    var stream = files.OpenTextFile(path, 1, false, 0);
    var text = stream.Read(size);
    stream.Close();
    return text;
}

if (!files.FileExists(made)) {
    fail("vellir-compose.exe wrote no blah.png");
}
var madeBytes = bytes(made), expectedBytes = bytes(expected);
var length = Math.min(madeBytes.length, expectedBytes.length);
for (var at = 0; at < length; at++) {
    if (madeBytes.charCodeAt(at) != expectedBytes.charCodeAt(at)) {
        fail("blah.png differs from the expected blah.png at byte " + at);
    }
}
if (madeBytes.length != expectedBytes.length) {
    fail("blah.png has " + madeBytes.length + " bytes, the expected blah.png " + expectedBytes.length);
}
WScript.Echo("demo: blah.png is the expected one");
