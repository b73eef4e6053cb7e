// Windows looks for a library loaded by a bare name in the working directory
// too, where the program reads its input: a folder of downloads, an unpacked
// archive. The program takes that place out of the search, so a libpng.dll
// planted there never runs, while one beside the program or on PATH is
// still found.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

enum class RealLibrary { nowhere, besideTheProgram, onPath };

struct SearchCase {
    const char* label;
    RealLibrary realLibrary;
    const char* expectedOut;
};

std::ostream& operator<<(std::ostream& out, const SearchCase& c)
{
    return out << c.label;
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
// holds only the folder that the case names, so nothing else supplies a libpng.dll.
TEST_P(PlantedLibrary, InTheWorkingDirectoryNeverRuns)
{
    const SearchCase& c = GetParam();
    const ScratchDir dir;
    const fs::path program = dir / "program";
    const fs::path path = dir / "path";
    const fs::path work = dir / "work";
    for (const fs::path& folder : {program, path, work}) {
        fs::create_directory(folder);
    }
    fs::copy_file(VELLIR_COMPOSE, program / fs::path(VELLIR_COMPOSE).filename());
    fs::copy_file(VELLIR_PLANTED_PNG_LIBRARY, work / pngLibrary);
    writeFileBytes(work / "blinded.png", inputPng());
    if (c.realLibrary != RealLibrary::nowhere) {
        fs::copy_file(VELLIR_PNG_LIBRARY,
                      (c.realLibrary == RealLibrary::besideTheProgram ? program : path) / pngLibrary);
    }

    const ProcessResult run
        = runProcess(program / fs::path(VELLIR_COMPOSE).filename(), {}, {work, {{"PATH", path.string()}}});

    EXPECT_FALSE(fs::exists(work / plantedTrace)) << "the planted library's code ran";
    EXPECT_EQ(run.out, c.expectedOut);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.realLibrary == RealLibrary::nowhere ? 1 : 0);
    EXPECT_EQ(fs::exists(work / "blah.png"), c.realLibrary != RealLibrary::nowhere);
}

INSTANTIATE_TEST_SUITE_P(Search, PlantedLibrary,
                         ::testing::Values(SearchCase {"aloneIsNotLoaded", RealLibrary::nowhere,
                                                       "Error: Unable to load libpng.dll\n"},
                                           SearchCase {"besideTheProgramIsFound", RealLibrary::besideTheProgram, ""},
                                           SearchCase {"onPathIsFound", RealLibrary::onPath, ""}),
                         ByLabel {});

}  // namespace
}  // namespace vellir::testing
