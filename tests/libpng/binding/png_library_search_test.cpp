// Windows looks for a library loaded by a bare name in the working directory
// too, where the program reads its input: a folder of downloads, an unpacked
// archive. "." or an empty entry on PATH, common in old batch files and
// installers, brings it back later in the search, and so does any entry
// whose place hangs on it. The program looks only beside itself, in the
// system folder and in PATH's absolute folders, so a libpng.dll planted
// there never runs, while one beside the program or on PATH is still found,
// under every spelling of an absolute folder that Windows takes. The system
// folder and the program at a drive's root need the Wine prefix itself:
// tests/windows/check_library_search.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/by_label.h"
#include "support/bytes.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

namespace fs = std::filesystem;

const std::string pngLibrary(platform::pngLibraryName);
// What the planted library's code leaves in the working directory when it runs.
const char* const plantedTrace = VELLIR_PLANTED_TRACE;
const std::string unableToLoad = "Error: Unable to load " + pngLibrary + "\n";

enum class RealLibrary { nowhere, besideTheProgram, onPath };
// What lies beside the program besides the program and the real library.
enum class Beside { nothing, folderOfThatName };
enum class Outcome { composes, noLibrary };

struct SearchCase {
    const char* label;
    // PATH, where {path} stands for the absolute folder that may hold the real
    // library, as std::filesystem names it ("C:\...\path"), and {pathLowerDrive},
    // {pathUpperDrive}, {pathSlashes} ("C:/.../path"), {pathDevice}
    // ("\\?\C:\...\path") and {pathDeviceSlashes} ("//./C:/.../path") for
    // the same folder spelled as Windows also takes it; {empty} for an
    // absolute folder that holds none, {planted} for one that holds another
    // copy of the planted library, {folderOfThatName} for one that holds a
    // folder named libpng.dll, {notALibrary} for one that holds a text file of
    // that name; and {drive} and {rooted} for the working directory's drive
    // ("C:") and the rest of its path ("\...\work"): one relative, and one
    // rooted on that drive.
    const char* path;
    RealLibrary realLibrary;
    Outcome outcome;
    Beside beside = Beside::nothing;
};

std::ostream& operator<<(std::ostream& out, const SearchCase& c)
{
    return out << c.label;
}

std::string replaced(std::string text, const std::vector<std::pair<std::string_view, std::string>>& values)
{
    for (const auto& [name, value] : values) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

class PlantedLibrary : public ::testing::TestWithParam<SearchCase> { };

Bytes inputPng()
{
    PngImage picture;
    picture.width = 1;
    picture.height = 1;
    picture.colourType = pngRgba;
    picture.samples = {10, 20, 30, 255};
    return encodePng(picture);
}

// The folder's name with its drive letter in the case given.
std::string withDriveLetter(std::string folder, int (*toCase)(int))
{
    folder[0] = static_cast<char>(toCase(static_cast<unsigned char>(folder[0])));
    return folder;
}

std::string withForwardSlashes(std::string folder)
{
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

// The program in a folder of its own, the planted libpng.dll in the working
// directory beside the input, and the real one where the case puts it; PATH
// holds only what the case names, so nothing else supplies a libpng.dll.
TEST_P(PlantedLibrary, InTheWorkingDirectoryNeverRuns)
{
    const SearchCase& c = GetParam();
    const ScratchDir dir;
    const fs::path root = fs::absolute(dir.path());
    const fs::path program = root / "program";
    const fs::path path = root / "path";
    const fs::path empty = root / "empty";
    const fs::path planted = root / "planted";
    const fs::path folderOfThatName = root / "folder-of-that-name";
    const fs::path notALibrary = root / "not-a-library";
    const fs::path work = root / "work";
    for (const fs::path& folder : {program, path, empty, planted, folderOfThatName, notALibrary, work}) {
        fs::create_directory(folder);
    }
    const fs::path programFile = program / fs::path(VELLIR_COMPOSE).filename();
    fs::copy_file(VELLIR_COMPOSE, programFile);
    fs::copy_file(VELLIR_PLANTED_PNG_LIBRARY, work / pngLibrary);
    fs::copy_file(VELLIR_PLANTED_PNG_LIBRARY, planted / pngLibrary);
    fs::create_directory(folderOfThatName / pngLibrary);
    const std::string_view text = "This text file only carries the name of a library.\r\n";
    writeFileBytes(notALibrary / pngLibrary, Bytes(text.begin(), text.end()));
    if (c.beside == Beside::folderOfThatName) {
        fs::create_directory(program / pngLibrary);
    }
    writeFileBytes(work / "blinded.png", inputPng());
    if (c.realLibrary != RealLibrary::nowhere) {
        fs::copy_file(VELLIR_PNG_LIBRARY,
                      (c.realLibrary == RealLibrary::besideTheProgram ? program : path) / pngLibrary);
    }
    const std::string pathVariable = replaced(
        c.path,
        {{"{pathLowerDrive}", withDriveLetter(path.string(), [](int letter) { return std::tolower(letter); })},
         {"{pathUpperDrive}", withDriveLetter(path.string(), [](int letter) { return std::toupper(letter); })},
         {"{pathSlashes}", withForwardSlashes(path.string())},
         {"{pathDevice}", "\\\\?\\" + path.string()},
         {"{pathDeviceSlashes}", "//./" + withForwardSlashes(path.string())},
         {"{path}", path.string()},
         {"{empty}", empty.string()},
         {"{planted}", planted.string()},
         {"{folderOfThatName}", folderOfThatName.string()},
         {"{notALibrary}", notALibrary.string()},
         {"{drive}", work.root_name().string()},
         {"{rooted}", (work.root_directory() / work.relative_path()).string()}});

    const ProcessResult run = runProcess(programFile, {}, {work, {{"PATH", pathVariable}}});

    const bool found = c.outcome == Outcome::composes;
    EXPECT_FALSE(fs::exists(work / plantedTrace)) << "the planted library's code ran, with PATH " << pathVariable;
    EXPECT_EQ(run.out, found ? "" : unableToLoad);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, found ? 0 : 1);
    EXPECT_EQ(fs::exists(work / "blah.png"), found);
}

// Each entry that stands for the working directory comes before the real
// library, or there is none, so that the planted one would be loaded first;
// each other planted copy, and each libpng.dll that is none, comes after the
// place where the real one must be found, or before it where it must stop the
// search.
INSTANTIATE_TEST_SUITE_P(
    Search, PlantedLibrary,
    ::testing::Values(
        SearchCase {"aloneIsNotLoaded", "{path}", RealLibrary::nowhere, Outcome::noLibrary},
        SearchCase {"besideTheProgramIsFound", "{path}", RealLibrary::besideTheProgram, Outcome::composes},
        SearchCase {"onPathIsFound", "{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"dotAloneOnPath", ".", RealLibrary::nowhere, Outcome::noLibrary},
        SearchCase {"dotFirstOnPath", ".;{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"emptyFirstOnPath", ";{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"emptyInsidePath", "{empty};;{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"emptyLastOnPath", "{empty};", RealLibrary::nowhere, Outcome::noLibrary},
        SearchCase {"relativeOnPath", "..\\work;{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"driveRelativeOnPath", "{drive}.;{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"driveAloneOnPath", "{drive};{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"rootedOnPath", "{rooted};{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"besideTheProgramWithADotOnPath", ".", RealLibrary::besideTheProgram, Outcome::composes},
        // Every spelling of an absolute folder that Windows takes.
        SearchCase {"lowerCaseDriveOnPath", "{pathLowerDrive}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"upperCaseDriveOnPath", "{pathUpperDrive}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"forwardSlashesOnPath", "{pathSlashes}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"devicePathOnPath", "{pathDevice}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"devicePathWithForwardSlashesOnPath", "{pathDeviceSlashes}", RealLibrary::onPath,
                    Outcome::composes},
        // The order of the search: beside the program first, then PATH in its order.
        SearchCase {"besideTheProgramBeforePath", "{planted}", RealLibrary::besideTheProgram, Outcome::composes},
        SearchCase {"firstOnPathBeforeTheNext", "{path};{planted}", RealLibrary::onPath, Outcome::composes},
        // A folder named libpng.dll is passed over; a file of that name that is
        // no library is loaded, fails, and ends the search.
        SearchCase {"folderOfThatNameOnPath", "{folderOfThatName};{path}", RealLibrary::onPath, Outcome::composes},
        SearchCase {"folderOfThatNameBesideTheProgram", "{path}", RealLibrary::onPath, Outcome::composes,
                    Beside::folderOfThatName},
        SearchCase {"notALibraryFirstOnPath", "{notALibrary};{path}", RealLibrary::onPath, Outcome::noLibrary}),
    ByLabel {});

}  // namespace
}  // namespace vellir::testing
