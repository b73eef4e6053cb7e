// Windows looks for a library loaded by a bare name in the working directory
// too, where the program reads its input: a folder of downloads, an unpacked
// archive. "." or an empty entry on PATH, common in old batch files and
// installers, brings it back later in the search, and so does any entry
// whose place hangs on it. The program looks only beside itself, in the
// system folder and in PATH's absolute folders, so a libpng.dll planted
// there never runs, while one beside the program or on PATH is still found.

#include <gtest/gtest.h>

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

struct SearchCase {
    const char* label;
    // PATH, where {path} stands for the absolute folder that may hold the real
    // library, {empty} for an absolute folder that holds none, and {drive} and
    // {rooted} for the working directory's drive ("C:") and the rest of its
    // path ("\...\work"): one relative, and one rooted on that drive.
    const char* path;
    RealLibrary realLibrary;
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
    const fs::path work = root / "work";
    for (const fs::path& folder : {program, path, empty, work}) {
        fs::create_directory(folder);
    }
    fs::copy_file(VELLIR_COMPOSE, program / fs::path(VELLIR_COMPOSE).filename());
    fs::copy_file(VELLIR_PLANTED_PNG_LIBRARY, work / pngLibrary);
    writeFileBytes(work / "blinded.png", inputPng());
    if (c.realLibrary != RealLibrary::nowhere) {
        fs::copy_file(VELLIR_PNG_LIBRARY,
                      (c.realLibrary == RealLibrary::besideTheProgram ? program : path) / pngLibrary);
    }
    const std::string pathVariable = replaced(c.path,
                                              {{"{path}", path.string()},
                                               {"{empty}", empty.string()},
                                               {"{drive}", work.root_name().string()},
                                               {"{rooted}", (work.root_directory() / work.relative_path()).string()}});

    const ProcessResult run
        = runProcess(program / fs::path(VELLIR_COMPOSE).filename(), {}, {work, {{"PATH", pathVariable}}});

    const bool found = c.realLibrary != RealLibrary::nowhere;
    EXPECT_FALSE(fs::exists(work / plantedTrace)) << "the planted library's code ran, with PATH " << pathVariable;
    EXPECT_EQ(run.out, found ? "" : unableToLoad);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, found ? 0 : 1);
    EXPECT_EQ(fs::exists(work / "blah.png"), found);
}

// Each entry that stands for the working directory comes before the real
// library, or there is none, so that the planted one would be loaded first.
INSTANTIATE_TEST_SUITE_P(
    Search, PlantedLibrary,
    ::testing::Values(SearchCase {"aloneIsNotLoaded", "{path}", RealLibrary::nowhere},
                      SearchCase {"besideTheProgramIsFound", "{path}", RealLibrary::besideTheProgram},
                      SearchCase {"onPathIsFound", "{path}", RealLibrary::onPath},
                      SearchCase {"dotAloneOnPath", ".", RealLibrary::nowhere},
                      SearchCase {"dotFirstOnPath", ".;{path}", RealLibrary::onPath},
                      SearchCase {"emptyFirstOnPath", ";{path}", RealLibrary::onPath},
                      SearchCase {"emptyInsidePath", "{empty};;{path}", RealLibrary::onPath},
                      SearchCase {"emptyLastOnPath", "{empty};", RealLibrary::nowhere},
                      SearchCase {"relativeOnPath", "..\\work;{path}", RealLibrary::onPath},
                      SearchCase {"driveRelativeOnPath", "{drive}.;{path}", RealLibrary::onPath},
                      SearchCase {"rootedOnPath", "{rooted};{path}", RealLibrary::onPath},
                      SearchCase {"besideTheProgramWithADotOnPath", ".", RealLibrary::besideTheProgram}),
    ByLabel {});

}  // namespace
}  // namespace vellir::testing
