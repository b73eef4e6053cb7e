// The program end to end: it reads blinded.png from its working directory and
// writes blah.png, twice the size, white except where the image lands at
// (50, 50). Each case runs the real program in a fresh directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <utility>

#include "support/locked_file.h"
#include "support/pixels.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "support/report.h"
#include "support/scratch_dir.h"
#include "support/skip.h"

namespace vellir::testing {
namespace {

namespace fs = std::filesystem;

constexpr Rgba white = {255, 255, 255, 255};
constexpr std::uint32_t placement = 50;

ProcessResult runIn(const ScratchDir& dir, const std::vector<std::string>& arguments = {})
{
    return runProcess(VELLIR_COMPOSE, arguments, {dir.path(), {}});
}

// Random samples in which no pixel decodes to opaque white, so every copied
// pixel can be told from the white background.
PngImage inputImage(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth = 8,
                    bool interlaced = false)
{
    PngImage picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = colourType;
    picture.bitDepth = bitDepth;
    picture.interlaced = interlaced;
    const auto perPixel = static_cast<std::size_t>(samplesPerPixel(colourType));
    const std::uint32_t limit = (1U << bitDepth) - 1;
    std::mt19937 generator(width * 131 + height + static_cast<std::uint32_t>(colourType));
    const std::uint32_t levels = colourType == pngPalette ? 16 : limit + 1;
    picture.samples.resize(std::size_t {width} * height * perPixel);
    for (std::size_t i = 0; i < picture.samples.size(); ++i) {
        std::uint32_t value = static_cast<std::uint32_t>(generator() % levels);
        // The first sample of each pixel stays below full scale.
        if (i % perPixel == 0 && colourType != pngPalette) {
            value = std::min(value, limit - 1);
        }
        picture.samples[i] = static_cast<std::uint16_t>(value);
    }
    if (colourType == pngPalette) {
        for (std::uint8_t i = 0; i < 16; ++i) {
            picture.palette.push_back({static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(255 - i), 77});
        }
    }
    return picture;
}

// blah.png as the run must leave it: 2w × 2h, the input's pixels from
// (50, 50) on as far as they fit, opaque white everywhere else.
::testing::AssertionResult composedCorrectly(const ScratchDir& dir, const DecodedPng& input)
{
    if (!fs::exists(dir / "blah.png")) {
        return ::testing::AssertionFailure() << "blah.png was not written";
    }
    const DecodedPng output = decodePng(readFileBytes(dir / "blah.png"));
    if (output.width != 2 * input.width || output.height != 2 * input.height) {
        return ::testing::AssertionFailure() << "blah.png is " << output.width << "x" << output.height << " for a "
                                             << input.width << "x" << input.height << " input";
    }
    if (output.colourType != pngRgba || output.bitDepth != 8 || output.interlaced) {
        return ::testing::AssertionFailure() << "blah.png has colour type " << output.colourType << ", bit depth "
                                             << output.bitDepth << (output.interlaced ? ", interlaced" : "");
    }
    return comparePixels(
        output.width, output.height, [&](std::uint32_t x, std::uint32_t y) { return output.pixel(x, y); },
        [&](std::uint32_t x, std::uint32_t y) {
            const bool copied
                = x >= placement && y >= placement && x - placement < input.width && y - placement < input.height;
            return copied ? input.pixel(x - placement, y - placement) : white;
        });
}

// Columns of row 50 (or of the middle row, when 50 lies outside) that are not white.
std::uint32_t copiedColumns(const DecodedPng& output)
{
    std::uint32_t count = 0;
    const std::uint32_t y = std::min(placement, output.height - 1);
    for (std::uint32_t x = 0; x < output.width; ++x) {
        count += output.pixel(x, y) != white ? 1U : 0U;
    }
    return count;
}

void expectSilentSuccess(const ProcessResult& result)
{
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

struct ComposeCase {
    const char* name;
    PngImage picture;
    std::uint32_t wantedColumns;  // non-white columns in row 50 of blah.png
};

TEST(ProgramRun, ComposesTheInputAtFiftyFifty)
{
    const ComposeCase cases[] = {
        {"grey", inputImage(60, 55, pngGrey), 60},
        {"rgb", inputImage(60, 55, pngRgb), 60},
        {"palette", inputImage(60, 55, pngPalette), 60},
        {"grey with alpha", inputImage(60, 55, pngGreyAlpha), 60},
        {"rgba", inputImage(60, 55, pngRgba), 60},
        {"rgba interlaced", inputImage(53, 61, pngRgba, 8, true), 53},
        {"rgb 16-bit", inputImage(57, 52, pngRgb, 16), 57},
        {"grey 1-bit interlaced", inputImage(51, 50, pngGrey, 1, true), 51},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        const Bytes input = encodePng(c.picture);
        writeFileBytes(dir / "blinded.png", input);
        expectSilentSuccess(runIn(dir));
        const DecodedPng wanted = decodePng(input);
        EXPECT_TRUE(composedCorrectly(dir, wanted));
        if (fs::exists(dir / "blah.png")) {
            EXPECT_EQ(copiedColumns(decodePng(readFileBytes(dir / "blah.png"))), c.wantedColumns);
        }
    }
}

// Fully transparent pixels replace the white below them rather than blend, and
// keep their colour: alpha is straight, nothing is premultiplied. Their
// colours differ from channel to channel, so that no pixel reads the same with
// its bytes in either order, as transparent black and opaque white would.
TEST(ProgramRun, CopyReplacesAlpha)
{
    PngImage picture = inputImage(50, 50, pngRgba);
    for (std::size_t alpha = 3; alpha < picture.samples.size(); alpha += 4) {
        picture.samples[alpha] = 0;
    }
    const auto transparentAt = [&](std::size_t pixel) {
        const std::uint16_t* const samples = &picture.samples[pixel * 4];
        return Rgba {static_cast<std::uint8_t>(samples[0]), static_cast<std::uint8_t>(samples[1]),
                     static_cast<std::uint8_t>(samples[2]), 0};
    };
    const ScratchDir dir;
    writeFileBytes(dir / "blinded.png", encodePng(picture));
    expectSilentSuccess(runIn(dir));
    const DecodedPng output = decodePng(readFileBytes(dir / "blah.png"));
    EXPECT_EQ(output.pixel(50, 50), transparentAt(0));
    EXPECT_EQ(output.pixel(99, 99), transparentAt(50 * 50 - 1));
    EXPECT_EQ(output.pixel(49, 50), white);
    EXPECT_TRUE(composedCorrectly(dir, decodePng(encodePng(picture))));
}

TEST(ProgramRun, IgnoresTheTransparencyChunk)
{
    PngImage picture = inputImage(52, 52, pngPalette);
    picture.paletteAlpha.assign(16, 0);
    PngImage rgb = inputImage(52, 52, pngRgb);
    rgb.transparentColour = {{rgb.samples[0], rgb.samples[1], rgb.samples[2]}};
    for (const PngImage& withTransparency : {picture, rgb}) {
        SCOPED_TRACE("colour type " + std::to_string(withTransparency.colourType));
        PngImage opaque = withTransparency;
        opaque.paletteAlpha.clear();
        opaque.transparentColour.reset();
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", encodePng(withTransparency));
        expectSilentSuccess(runIn(dir));
        EXPECT_TRUE(composedCorrectly(dir, decodePng(encodePng(opaque))));
    }
}

// How much of the input the 2w × 2h canvas has room for from (50, 50) on:
// nothing up to 25, 2w − 50 columns (or 2h − 50 rows) from 26 to 49, all of it from 50.
TEST(ProgramRun, ClipsAtTheCanvasEdges)
{
    struct SizeCase {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t wantedColumns;
    };
    const SizeCase cases[] = {
        {1, 1, 0},    {25, 80, 0},  {80, 25, 0},  {25, 25, 0},  {26, 26, 2},  {26, 60, 2},
        {49, 30, 48}, {37, 49, 24}, {50, 50, 50}, {70, 26, 70}, {51, 90, 51},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScratchDir dir;
        const Bytes input = encodePng(inputImage(c.width, c.height, pngRgb));
        writeFileBytes(dir / "blinded.png", input);
        expectSilentSuccess(runIn(dir));
        EXPECT_TRUE(composedCorrectly(dir, decodePng(input)));
        if (fs::exists(dir / "blah.png")) {
            const DecodedPng output = decodePng(readFileBytes(dir / "blah.png"));
            EXPECT_EQ(copiedColumns(output), c.wantedColumns);
        }
    }
}

TEST(ProgramRun, ArgumentsChangeNothing)
{
    const Bytes input = encodePng(inputImage(55, 51, pngRgba));
    Bytes reference;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string> {}, {"--help"}, {"-o", "other.png"}, {"blinded.png", "x", ""}}) {
        SCOPED_TRACE(arguments.empty() ? "no arguments" : arguments[0]);
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", input);
        expectSilentSuccess(runIn(dir, arguments));
        const Bytes output = readFileBytes(dir / "blah.png");
        if (reference.empty()) {
            reference = output;
        }
        EXPECT_EQ(output, reference);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
            << "the run left more files than blah.png";
    }
}

// The sample's output was made on amd64 and is kept beside it. Every
// architecture must write the same bytes, not only the same pixels: libpng
// and zlib are given the same rows and settings, so any difference is a row
// that the program built differently.
TEST(ProgramRun, SampleGivesTheKeptOutputToTheByte)
{
    const ScratchDir dir;
    fs::copy_file(VELLIR_SAMPLE, dir / "blinded.png");
    expectSilentSuccess(runIn(dir));
    const Bytes output = readFileBytes(dir / "blah.png");
    const Bytes kept = readFileBytes(VELLIR_SAMPLE_OUTPUT);
    EXPECT_EQ(output.size(), kept.size());
    const auto difference = std::mismatch(output.begin(), output.end(), kept.begin(), kept.end());
    EXPECT_TRUE(difference.first == output.end() && difference.second == kept.end())
        << "blah.png differs from " << VELLIR_SAMPLE_OUTPUT << " first at byte "
        << std::distance(output.begin(), difference.first);
}

// ---- failures: one line on standard output, status 1, nothing on standard error ----

void expectOneFailureLine(const ProcessResult& result, const std::string& line)
{
    expectReport(result, line + "\n");
}

const Bytes previousOutput = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};

struct InputFailure {
    const char* name;
    std::optional<Bytes> input;  // no value: no blinded.png at all
    std::string wanted;  // the line, or a pattern for it when `pattern`
    bool pattern = false;
};

Bytes truncatedInput()
{
    const Bytes file = encodePng(inputImage(60, 60, pngRgba));
    const PngChunk idat = findChunk(file, "IDAT");
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(idat.dataOffset() + idat.length / 2));
}

Bytes damagedInput()
{
    Bytes file = encodePng(inputImage(60, 60, pngRgba));
    const PngChunk idat = findChunk(file, "IDAT");
    for (std::size_t i = 0; i < 2; ++i) {
        file[idat.dataOffset() + i] = static_cast<std::uint8_t>(~file[idat.dataOffset() + i]);
    }
    fixChunkCrc(file, idat);
    return file;
}

Bytes paletteOverrun()
{
    PngImage picture = inputImage(60, 60, pngPalette);
    picture.palette.resize(10);
    return encodePng(picture);
}

// A header and the start of an IDAT chunk, and no image data.
Bytes headerOnly(std::uint32_t width, std::uint32_t height)
{
    Bytes file = pngSignature();
    const Bytes ihdr = makeChunk("IHDR", ihdrData(width, height, 8, pngRgba, false));
    const Bytes idat = makeChunk("IDAT", Bytes(4, 0));
    file.insert(file.end(), ihdr.begin(), ihdr.end());
    file.insert(file.end(), idat.begin(), idat.begin() + 8);
    return file;
}

// The reader fails, or the image's header is refused before any of it is
// decoded, so blah.png is neither created nor, when it exists, touched.
TEST(ProgramRun, InputFailuresLeaveTheOutputAlone)
{
    const InputFailure cases[] = {
        {"no input", std::nullopt, "Error: file 'blinded.png' not found"},
        {"empty input", Bytes {}, "Error: Unable to read PNG header."},
        {"not a PNG", Bytes(300, 'x'), "Error: File is not a PNG image."},
        {"truncated", truncatedInput(), "Error: not enough data in stream"},
        {"damaged", damagedInput(), "Error: loadPNG: .+", true},
        {"palette index beyond the palette", paletteOverrun(),
         R"(Error: ArrayBoundsError src/libpng/png_converters\.cpp\(\d+\))", true},
        {"too large", headerOnly(1000000, 1000000), "Error: loadPNG: Image too large."},
        // Canvases of 1000002 pixels a side, more than libpng writes.
        {"too wide to write its canvas", headerOnly(500001, 1), "Error: savePNG: Image too large."},
        {"too high to write its canvas", headerOnly(1, 500001), "Error: savePNG: Image too large."},
    };
    for (const InputFailure& c : cases) {
        for (const bool outputExists : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (outputExists ? ", blah.png present" : ", no blah.png"));
            const ScratchDir dir;
            if (c.input) {
                writeFileBytes(dir / "blinded.png", *c.input);
            }
            if (outputExists) {
                writeFileBytes(dir / "blah.png", previousOutput);
            }
            const ProcessResult result = runIn(dir);
            if (c.pattern) {
                EXPECT_TRUE(std::regex_match(result.out, std::regex(c.wanted + "\n"))) << result.out;
                EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
                EXPECT_EQ(result.status, 1);
                EXPECT_EQ(result.err, "");
            } else {
                expectOneFailureLine(result, c.wanted);
            }
            if (outputExists) {
                EXPECT_EQ(readFileBytes(dir / "blah.png"), previousOutput);
            } else {
                EXPECT_FALSE(fs::exists(dir / "blah.png"));
            }
        }
    }
}

// An image of 500000 pixels a side makes the widest or highest canvas that
// libpng writes.
TEST(ProgramRun, ComposesTheWidestAndHighestImagesLibpngWrites)
{
    for (const auto& [width, height] : {std::pair {500000U, 1U}, std::pair {1U, 500000U}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", encodePng(inputImage(width, height, pngGrey)));
        expectSilentSuccess(runIn(dir));
        const DecodedPng output = decodePng(readFileBytes(dir / "blah.png"));
        EXPECT_EQ(output.width, 2 * width);
        EXPECT_EQ(output.height, 2 * height);
    }
}

// A reader of standard output that has gone does not turn a failure into a
// death by signal: the report cannot be written, and the status stays 1.
TEST(ProgramRun, FailureKeepsItsStatusWhenTheOutputReaderHasGone)
{
    const ScratchDir dir;
    ProcessOptions options {dir.path(), {}};
    options.outputReaderGone = true;
    const ProcessResult result = runProcess(VELLIR_COMPOSE, {}, options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
}

TEST(ProgramRun, UncreatableOutput)
{
    const ScratchDir dir;
    writeFileBytes(dir / "blinded.png", encodePng(inputImage(30, 30, pngRgb)));
    fs::create_directory(dir / "blah.png");
    expectOneFailureLine(runIn(dir), "Error: unable to create file 'blah.png'");
    EXPECT_TRUE(fs::is_directory(dir / "blah.png"));
}

TEST(ProgramRun, OutputLinkIntoAMissingDirectory)
{
    const ScratchDir dir;
    writeFileBytes(dir / "blinded.png", encodePng(inputImage(30, 30, pngRgb)));
    fs::create_symlink(dir / "missing" / "blah.png", dir / "blah.png");
    expectOneFailureLine(runIn(dir), "Error: unable to create file 'blah.png'");
}

// A blinded.png that cannot be opened is reported as one that is not there,
// and a blah.png that cannot be opened as one that cannot be created; either
// way the old blah.png stays as it was.
TEST(ProgramRun, LockedFiles)
{
    struct LockedCase {
        const char* name;
        const char* line;
    };
    for (const LockedCase& c : {LockedCase {"blinded.png", "Error: file 'blinded.png' not found"},
                                LockedCase {"blah.png", "Error: unable to create file 'blah.png'"}}) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", encodePng(inputImage(30, 30, pngRgb)));
        writeFileBytes(dir / "blah.png", previousOutput);
        {
            const LockedFile locked(dir / c.name);
            if (!locked.binds()) {
                VELLIR_SKIP("this user opens files whatever their permission bits");
            }
            expectOneFailureLine(runIn(dir), c.line);
        }
        EXPECT_EQ(readFileBytes(dir / "blah.png"), previousOutput);
    }
}

TEST(ProgramRun, ReadOnlyDirectory)
{
    const ScratchDir dir;
    writeFileBytes(dir / "blinded.png", encodePng(inputImage(30, 30, pngRgb)));
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool writable = std::ofstream(dir / "probe").is_open();
    if (!writable) {
        expectOneFailureLine(runIn(dir), "Error: unable to create file 'blah.png'");
        EXPECT_FALSE(fs::exists(dir / "blah.png"));
    }
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (writable) {
        VELLIR_SKIP("permissions do not bind this user (root)");
    }
}

TEST(ProgramRun, FullDevice)
{
    if (!fs::exists("/dev/full")) {
        VELLIR_SKIP("no /dev/full");
    }
    const ScratchDir dir;
    writeFileBytes(dir / "blinded.png", encodePng(inputImage(30, 30, pngRgb)));
    fs::create_symlink("/dev/full", dir / "blah.png");
    expectOneFailureLine(runIn(dir), "Error: unable to write to stream");
}

}  // namespace
}  // namespace vellir::testing
