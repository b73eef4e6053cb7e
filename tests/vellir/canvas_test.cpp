/*
 * Checks how Canvas lays out its pixels and answers for coordinates, through a fresh white canvas
 * and through adopted buffers. The buffers are filled by patternValue, which derives a pixel from
 * its element index, so a test can recompute what should stand at (x, y) as element width × y + x.
 * Reads outside the canvas are expected to give 0, which differs from white and from the pattern.
 * The adopting tests keep the raw element address from before the move and compare it with what
 * the canvas shows and writes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "vellir/canvas.h"

namespace {

using vellir::Canvas;
using vellir::Pixel;

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// A value that differs for every element and every channel, never 0 or white.
Pixel patternValue(std::size_t index)
{
    // The fixed 0x5A in the red channel keeps the value from being 0 or white. The two low bytes
    // of the index tell elements apart up to index 65535; 65536 gives the same value as 0, so
    // larger buffers would hold repeats. Index 9 gives blue 9, green 0 and alpha 0x89.
    return vellir::packPixel(static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8), 0x5A,
                             static_cast<std::uint8_t>(0x80 | index));
}

// A buffer of width × height patterned pixels, in the canvas's row-major order.
vellir::PixelBuffer patternedBuffer(std::uint32_t width, std::uint32_t height)
{
    // Widening one side first makes the product a std::size_t rather than a 32-bit one that could
    // wrap.
    const std::size_t count = std::size_t {width} * height;
    // new Pixel[count] leaves the elements uninitialised, so the loop has to fill the whole array
    // before it is handed out.
    vellir::PixelBuffer buffer(new Pixel[count]);
    for (std::size_t i = 0; i < count; ++i) {
        buffer[i] = patternValue(i);
    }
    return buffer;
}

// Coordinates are signed while sizes are unsigned. Values above int32Max would turn negative here,
// so this is meant for the small sizes of these tests.
std::int32_t toInt(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

class NewCanvas : public ::testing::TestWithParam<Size> { };

TEST_P(NewCanvas, IsOpaqueWhiteOfItsSize)
{
    const auto [width, height] = GetParam();
    const Canvas canvas(width, height);
    EXPECT_EQ(canvas.width(), width);
    EXPECT_EQ(canvas.height(), height);
    EXPECT_EQ(canvas.bytesPerPixel(), 4u);
    const Pixel* pixels = canvas.data();
    for (std::size_t i = 0; i < std::size_t {width} * height; ++i) {
        // ASSERT stops at the first wrong element; EXPECT could report thousands for the 1000 × 3
        // canvas.
        ASSERT_EQ(pixels[i], 0xFFFFFFFFu) << "element " << i;
    }
}

// Single rows, single columns and unequal sides make a swap of width and height show up.
INSTANTIATE_TEST_SUITE_P(Sizes, NewCanvas,
                         ::testing::Values(Size {1, 1}, Size {1, 9}, Size {9, 1}, Size {3, 2}, Size {64, 33},
                                           Size {1000, 3}));

TEST(NewCanvas, OnePixelCanvasAnswersOutsideWithTransparentBlack)
{
    const Canvas canvas(1, 1);
    EXPECT_EQ(canvas.getPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.getPixel(1, 0), 0u);
    EXPECT_EQ(canvas.getPixel(0, 1), 0u);
    EXPECT_EQ(canvas.getPixel(-1, 0), 0u);
    EXPECT_EQ(canvas.getPixel(0, -1), 0u);
}

// A 5 × 3 canvas with a distinct value in every pixel, for the access tests.
class PatternedCanvas : public ::testing::Test {
protected:
    static constexpr std::uint32_t width = 5;
    static constexpr std::uint32_t height = 3;
    // GoogleTest builds a new fixture for each test, so writes in one cannot reach another. The
    // same constants size the buffer and the canvas, which must agree for the reads to stay inside
    // the array.
    Canvas canvas {patternedBuffer(width, height), width, height};
};

TEST_F(PatternedCanvas, GetPixelInsideReadsElementWidthTimesYPlusX)
{
    for (std::int32_t y = 0; y < toInt(height); ++y) {
        for (std::int32_t x = 0; x < toInt(width); ++x) {
            EXPECT_EQ(canvas.getPixel(x, y),
                      patternValue(width * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)))
                << "at (" << x << ", " << y << ")";
        }
    }
    // The last pixel, (4, 2), is element 5 × 2 + 4 = 14 of 15.
    EXPECT_EQ(canvas.getPixel(toInt(width) - 1, toInt(height) - 1), patternValue(width * height - 1));
}

TEST_F(PatternedCanvas, GetPixelOutsideIsTransparentBlack)
{
    // Some of these would hit a real element if only the computed index were checked: (5, 0) gives
    // 5, which is pixel (0, 1), and (6, 1) gives 11, which is (1, 2). Each coordinate therefore
    // has to be tested against its own side.
    const std::pair<std::int32_t, std::int32_t> outside[] = {
        {-1, 0},
        {0, -1},
        {toInt(width), 0},
        {0, toInt(height)},
        {toInt(width), toInt(height)},
        {int32Min, 0},
        {0, int32Min},
        {int32Min, int32Min},
        {int32Max, 0},
        {0, int32Max},
        {int32Max, int32Max},
        {-1, -1},
        {toInt(width) + 1, 1},
        {1, toInt(height) + 1},
        {0, int32Min + 1},
    };
    for (const auto& [x, y] : outside) {
        EXPECT_EQ(canvas.getPixel(x, y), 0u) << "at (" << x << ", " << y << ")";
    }
}

TEST_F(PatternedCanvas, PixelPtrIsDataPlusWidthTimesYPlusX)
{
    Pixel* first = canvas.data();
    // The const reference selects the const overloads on the same canvas, so both forms are
    // compared.
    const Canvas& readOnly = canvas;
    for (std::int32_t y = 0; y < toInt(height); ++y) {
        for (std::int32_t x = 0; x < toInt(width); ++x) {
            const std::ptrdiff_t offset = toInt(width) * y + x;
            EXPECT_EQ(canvas.pixelPtr(x, y), first + offset) << "at (" << x << ", " << y << ")";
            EXPECT_EQ(readOnly.pixelPtr(x, y), readOnly.data() + offset) << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(canvas.pixelPtr(toInt(width) - 1, toInt(height) - 1), first + width * height - 1);
}

TEST(AdoptingCanvas, ShowsTheBufferWithoutCopyingIt)
{
    constexpr std::uint32_t width = 4;
    constexpr std::uint32_t height = 6;
    vellir::PixelBuffer buffer = patternedBuffer(width, height);
    // The address has to be read before the move, as buffer gives up the array there.
    Pixel* const elements = buffer.get();
    Canvas canvas(std::move(buffer), width, height);

    EXPECT_EQ(canvas.width(), width);
    EXPECT_EQ(canvas.height(), height);
    EXPECT_EQ(canvas.bytesPerPixel(), 4u);
    EXPECT_EQ(canvas.data(), elements);
    for (std::int32_t y = 0; y < toInt(height); ++y) {
        for (std::int32_t x = 0; x < toInt(width); ++x) {
            EXPECT_EQ(canvas.getPixel(x, y),
                      elements[width * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)]);
        }
    }
}

TEST(AdoptingCanvas, WritesThroughPixelPtrReachTheBuffer)
{
    constexpr std::uint32_t width = 4;
    constexpr std::uint32_t height = 3;
    vellir::PixelBuffer buffer = patternedBuffer(width, height);
    Pixel* const elements = buffer.get();
    Canvas canvas(std::move(buffer), width, height);

    // From (1, 2) the caller may walk to the end of row 2: elements 9, 10 and 11.
    const Pixel first = vellir::packPixel(0x01, 0x02, 0x03, 0x04);
    // Neither written value has 0x5A in its red channel, so it cannot be mistaken for a pattern
    // value.
    const Pixel third = vellir::packPixel(0x0A, 0x0B, 0x0C, 0x0D);
    Pixel* row = canvas.pixelPtr(1, 2);
    row[0] = first;
    row[2] = third;
    EXPECT_EQ(elements[9], first);
    EXPECT_EQ(elements[10], patternValue(10));
    EXPECT_EQ(elements[11], third);
    EXPECT_EQ(canvas.getPixel(3, 2), third);
    // Element 8 lies just before the returned pointer and, like element 10 between the two writes,
    // must keep its pattern.
    EXPECT_EQ(elements[8], patternValue(8));

    *canvas.pixelPtr(0, 0) = 0;
    EXPECT_EQ(elements[0], 0u);
}

}  // namespace
