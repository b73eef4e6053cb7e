// Every colour type and bit depth that PNG defines, plain and interlaced,
// loads as libpng itself decodes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "libpng/png_reader.h"
#include "png_test_support.h"

namespace vellir::testing {
namespace {

struct Format {
    int colourType;
    int bitDepth;
};

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

constexpr Format formats[] = {
    {pngGrey, 1},    {pngGrey, 2},      {pngGrey, 4},       {pngGrey, 8},    {pngGrey, 16},
    {pngRgb, 8},     {pngRgb, 16},      {pngPalette, 1},    {pngPalette, 2}, {pngPalette, 4},
    {pngPalette, 8}, {pngGreyAlpha, 8}, {pngGreyAlpha, 16}, {pngRgba, 8},    {pngRgba, 16},
};

// Odd sizes leave partly filled bytes at row ends and empty Adam7 passes; the
// larger ones give the reader's held passes and those it places at once many
// rows each.
constexpr Size sizes[] = {{1, 1}, {7, 5}, {33, 17}, {100, 67}};

const char* colourName(int colourType)
{
    switch (colourType) {
    case pngGrey: return "Grey";
    case pngRgb: return "Rgb";
    case pngPalette: return "Palette";
    case pngGreyAlpha: return "GreyAlpha";
    default: return "Rgba";
    }
}

// Random samples; a palette image gets exactly as many entries as its
// highest index needs, so the last entry is in use.
PngImage randomImage(Format format, Size size, bool interlaced)
{
    PngImage picture;
    picture.width = size.width;
    picture.height = size.height;
    picture.colourType = format.colourType;
    picture.bitDepth = format.bitDepth;
    picture.interlaced = interlaced;
    const auto seed = static_cast<std::uint32_t>(format.colourType * 1000 + format.bitDepth * 10) + size.width;
    picture.samples = randomSamples(std::size_t {size.width} * size.height
                                        * static_cast<std::size_t>(samplesPerPixel(format.colourType)),
                                    format.bitDepth, seed);
    if (format.colourType == pngPalette) {
        const std::uint16_t highest = *std::max_element(picture.samples.begin(), picture.samples.end());
        const std::vector<std::uint16_t> colours = randomSamples(3 * (std::size_t {highest} + 1), 8, seed + 1);
        for (std::size_t i = 0; i <= highest; ++i) {
            picture.palette.push_back({static_cast<std::uint8_t>(colours[3 * i]),
                                       static_cast<std::uint8_t>(colours[3 * i + 1]),
                                       static_cast<std::uint8_t>(colours[3 * i + 2])});
        }
    }
    return picture;
}

using ConversionCase = std::tuple<Format, bool, Size>;

class PngReaderConversion : public ::testing::TestWithParam<ConversionCase> { };

TEST_P(PngReaderConversion, MatchesLibpngDecode)
{
    const auto [format, interlaced, size] = GetParam();
    const Bytes file = encodePng(randomImage(format, size, interlaced));
    const DecodedPng wanted = decodePng(file);

    MemoryStream stream(file);
    const std::unique_ptr<Canvas> canvas = loadPNG(stream);
    EXPECT_TRUE(samePixels(*canvas, wanted));
}

std::string caseName(const ::testing::TestParamInfo<ConversionCase>& info)
{
    const auto [format, interlaced, size] = info.param;
    return std::string(colourName(format.colourType)) + std::to_string(format.bitDepth)
        + (interlaced ? "_Adam7_" : "_Plain_") + std::to_string(size.width) + "x" + std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, PngReaderConversion,
                         ::testing::Combine(::testing::ValuesIn(formats), ::testing::Bool(),
                                            ::testing::ValuesIn(sizes)),
                         caseName);

// The sample scaling rules, worked out by hand rather than by the oracle:
// sub-8-bit grey spreads its levels over 0-255 by repeating its bits, and a
// 16-bit sample keeps its high byte.
struct SampleCase {
    const char* name;
    int colourType;
    int bitDepth;
    std::vector<std::uint16_t> samples;  // of one pixel
    Rgba wanted;
};

TEST(PngReaderSamples, ScaleToEightBits)
{
    const SampleCase cases[] = {
        {"grey 1-bit 1", pngGrey, 1, {1}, {255, 255, 255, 255}},
        {"grey 1-bit 0", pngGrey, 1, {0}, {0, 0, 0, 255}},
        {"grey 2-bit 1", pngGrey, 2, {1}, {85, 85, 85, 255}},
        {"grey 2-bit 2", pngGrey, 2, {2}, {170, 170, 170, 255}},
        {"grey 4-bit 1", pngGrey, 4, {1}, {17, 17, 17, 255}},
        {"grey 4-bit 15", pngGrey, 4, {15}, {255, 255, 255, 255}},
        {"grey 16-bit", pngGrey, 16, {0x12FF}, {0x12, 0x12, 0x12, 255}},
        {"grey 16-bit low byte only", pngGrey, 16, {0x00FF}, {0, 0, 0, 255}},
        {"grey-alpha 8-bit", pngGreyAlpha, 8, {7, 200}, {7, 7, 7, 200}},
        {"grey-alpha 16-bit", pngGreyAlpha, 16, {0xAB01, 0x3CFF}, {0xAB, 0xAB, 0xAB, 0x3C}},
        {"rgb 8-bit", pngRgb, 8, {1, 2, 3}, {1, 2, 3, 255}},
        {"rgb 16-bit", pngRgb, 16, {0x1234, 0x5678, 0x9ABC}, {0x12, 0x56, 0x9A, 255}},
        {"rgba 8-bit", pngRgba, 8, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"rgba 16-bit", pngRgba, 16, {0x1234, 0x5678, 0x9ABC, 0xDEF0}, {0x12, 0x56, 0x9A, 0xDE}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        PngImage picture;
        picture.colourType = c.colourType;
        picture.bitDepth = c.bitDepth;
        picture.samples = c.samples;
        MemoryStream stream(encodePng(picture));
        const std::unique_ptr<Canvas> canvas = loadPNG(stream);
        ASSERT_EQ(canvas->width(), 1U);
        ASSERT_EQ(canvas->height(), 1U);
        EXPECT_EQ(describe(bytesOf(canvas->getPixel(0, 0))), describe(c.wanted));
    }
}

// Palette entries become opaque pixels with their red, green and blue in
// memory order, whatever the index width.
TEST(PngReaderSamples, PaletteEntriesAtEveryDepth)
{
    for (const int depth : {1, 2, 4, 8}) {
        SCOPED_TRACE("bit depth " + std::to_string(depth));
        PngImage picture;
        picture.width = 2;
        picture.colourType = pngPalette;
        picture.bitDepth = depth;
        picture.samples = {1, 0};
        picture.palette = {{{9, 8, 7}}, {{200, 100, 50}}};
        MemoryStream stream(encodePng(picture));
        const std::unique_ptr<Canvas> canvas = loadPNG(stream);
        EXPECT_EQ(describe(bytesOf(canvas->getPixel(0, 0))), describe({200, 100, 50, 255}));
        EXPECT_EQ(describe(bytesOf(canvas->getPixel(1, 0))), describe({9, 8, 7, 255}));
    }
}

}  // namespace
}  // namespace vellir::testing
