// The real program against stand-in libraries under libpng's file name: a
// library that cannot be loaded or lacks any bound function ends the run at
// start-up with one report line, before any image file is touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/by_label.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "support/report.h"
#include "support/scratch_dir.h"
#include "support/shared_library.h"

namespace vellir::testing {
namespace {

namespace fs = std::filesystem;

const fs::path standIns = VELLIR_PNG_STAND_INS;
// The functions the codec does without where the library lacks them.
const std::vector<const char*> optionalEntries {
#define VELLIR_PNG_OPTIONAL_ENTRY(name) #name,
#include "libpng/png_entry_list.h"
};
const std::string pngLibrary(platform::pngLibraryName);

// A run of the program that finds its libraries in `searchFirst` before anywhere else.
ProcessResult runSearching(const fs::path& searchFirst, const ScratchDir& dir)
{
    return runProcess(VELLIR_COMPOSE, {}, {dir.path(), {librarySearchPathFirst(searchFirst)}});
}

// A valid input, so that a run which got past start-up would write blah.png.
Bytes inputPng()
{
    PngImage picture;
    picture.width = 2;
    picture.height = 2;
    picture.colourType = pngRgba;
    picture.samples = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 100, 110, 120, 255};
    return encodePng(picture);
}

std::vector<std::string> directoryListing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

struct BindingCase {
    const char* label;
    const char* standIn;  // directory under the stand-in root
    const char* missing;  // the function reported missing, or null when the library cannot be loaded
};

std::ostream& operator<<(std::ostream& out, const BindingCase& c)
{
    return out << c.label;
}

class BindingFailure : public ::testing::TestWithParam<BindingCase> { };

TEST_P(BindingFailure, EndsTheRunAtStartUp)
{
    const BindingCase& c = GetParam();
    const ScratchDir dir;
    const Bytes input = inputPng();
    writeFileBytes(dir / "blinded.png", input);

    const ProcessResult run = runSearching(standIns / c.standIn, dir);

    expectReport(run,
                 c.missing != nullptr ? "Error: couldn't find " + std::string(c.missing) + " in " + pngLibrary + "\n"
                                      : "Error: Unable to load " + pngLibrary + "\n");
    EXPECT_EQ(directoryListing(dir.path()), std::vector<std::string> {"blinded.png"});
    EXPECT_EQ(readFileBytes(dir / "blinded.png"), input);
}

INSTANTIATE_TEST_SUITE_P(
    StandIns, BindingFailure,
    ::testing::Values(BindingCase {"lacksTheLast", "without_write_png", "png_write_png"},
                      BindingCase {"lacksTwoReportsTheEarlier", "without_get_text_and_set_rows", "png_get_text"},
                      BindingCase {"lacksOneNeverCalled", "without_write_image", "png_write_image"},
                      BindingCase {"lacksTheFirst", "without_create_info_struct", "png_create_info_struct"},
                      BindingCase {"lacksAll", "without_any", "png_create_info_struct"},
                      BindingCase {"notALibrary", "not_a_library", nullptr}),
    ByLabel {});

// The control: a search path that holds no library of that name leaves the
// system's libpng to be found, and the same input then makes blah.png.
TEST(Binding, SearchFallsThroughToTheSystemLibrary)
{
    const ScratchDir dir;
    writeFileBytes(dir / "blinded.png", inputPng());

    const ProcessResult run = runSearching(standIns, dir);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_regular_file(dir / "blah.png"));
}

// An image large enough to land on the composed canvas, carrying text chunks
// between its header and its data.
Bytes textBearingPng()
{
    PngImage picture;
    picture.width = 60;
    picture.height = 60;
    picture.colourType = pngRgb;
    for (std::uint32_t i = 0; i < 60 * 60 * 3; ++i) {
        picture.samples.push_back(static_cast<std::uint16_t>(i * 7 % 251));
    }
    Bytes file = encodePng(picture);
    const auto text
        = [](std::string_view type, std::string_view data) { return makeChunk(type, Bytes(data.begin(), data.end())); };
    const Bytes chunks[] = {text("tEXt", std::string_view("Title\0a test image", 18)),
                            text("iTXt", std::string_view("Comment\0\0\0en\0Kommentar\0plain words", 35))};
    auto at = file.begin() + static_cast<std::ptrdiff_t>(findChunk(file, "IHDR").end());
    for (const Bytes& chunk : chunks) {
        at = file.insert(at, chunk.begin(), chunk.end()) + static_cast<std::ptrdiff_t>(chunk.size());
    }
    return file;
}

// The real libpng without the functions the codec can do without: the
// program still starts, and composes exactly what it composes with the whole
// library.
TEST(Binding, RunsWithoutTheOptionalFunctions)
{
    const fs::path withoutOptional = standIns / "without_optional";
    void* const library = openLibrary(withoutOptional / pngLibrary);
    ASSERT_NE(library, nullptr);
    for (const char* const name : optionalEntries) {
        EXPECT_EQ(librarySymbol(library, name), nullptr) << name;
    }
    EXPECT_NE(librarySymbol(library, "png_read_info"), nullptr);

    const Bytes input = textBearingPng();
    std::vector<Bytes> outputs;
    for (const fs::path& searchPath : {withoutOptional, standIns}) {
        SCOPED_TRACE(searchPath.string());
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", input);
        const ProcessResult run = runSearching(searchPath, dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        outputs.push_back(readFileBytes(dir / "blah.png"));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(decodePng(outputs[0]).pixel(50, 50), (Rgba {0, 7, 14, 255}));
}

}  // namespace
}  // namespace vellir::testing
