#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "main/failure.h"
#include "support/failure_of.h"
#include "support/source_line.h"
#include "vellir/canvas.h"

namespace {

using vellir::Canvas;
using vellir::PixelBuffer;
using vellir::testing::failureOf;
using vellir::testing::findSourceLine;

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t uint32Max = std::numeric_limits<std::uint32_t>::max();

constexpr vellir::Pixel lonePixel = vellir::packPixel(0x12, 0x34, 0x56, 0x78);

PixelBuffer onePixel()
{
    return PixelBuffer(new vellir::Pixel[1] {lonePixel});
}

// Where each contract check sits: the first check( in the function that the
// anchor line begins, found in the source rather than written down, so that
// editing the file does not break the test.
constexpr const char* canvasSource = "src/vellir/canvas.cpp";
constexpr const char* newCanvas = "Canvas::Canvas(std::uint32_t width, std::uint32_t height)";
constexpr const char* adoptingCanvas = "Canvas::Canvas(PixelBuffer buffer,";
constexpr const char* indexCheck = "Canvas::checkedIndex(";

struct ContractCase {
    const char* name;
    std::function<void()> operation;
    const char* checkedIn;  // the anchor of the function whose check must fail
};

void PrintTo(const ContractCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasContract : public ::testing::TestWithParam<ContractCase> { };

// The report names the canvas source relative to the repository root and the
// line of the check that failed.
TEST_P(CanvasContract, FailsWithAssertErrorNamingTheCanvasSource)
{
    const std::uint32_t line = findSourceLine(canvasSource, GetParam().checkedIn, "check(");
    ASSERT_NE(line, 0U) << "no check( in " << canvasSource << " from " << GetParam().checkedIn << " on";
    EXPECT_EQ(failureOf(GetParam().operation),
              "AssertError: AssertError Failure " + std::string(canvasSource) + "(" + std::to_string(line) + ")");
}

INSTANTIATE_TEST_SUITE_P(
    Constructors, CanvasContract,
    ::testing::Values(ContractCase {"new_0x7", [] { Canvas(0, 7); }, newCanvas},
                      ContractCase {"new_7x0", [] { Canvas(7, 0); }, newCanvas},
                      ContractCase {"new_0x0", [] { Canvas(0, 0); }, newCanvas},
                      // The zero check comes before the size limit, so a huge other side is still a contract failure.
                      ContractCase {"new_0xMax", [] { Canvas(0, uint32Max); }, newCanvas},
                      ContractCase {"adopt_null", [] { Canvas(PixelBuffer(), 2, 2); }, adoptingCanvas},
                      ContractCase {"adopt_0x1", [] { Canvas(onePixel(), 0, 1); }, adoptingCanvas},
                      ContractCase {"adopt_1x0", [] { Canvas(onePixel(), 1, 0); }, adoptingCanvas},
                      ContractCase {"adopt_null_0x0", [] { Canvas(PixelBuffer(), 0, 0); }, adoptingCanvas}),
    [](const auto& test) { return std::string(test.param.name); });

// pixelPtr on a 4 × 3 canvas: coordinates compare unsigned, so negatives fail too.
INSTANTIATE_TEST_SUITE_P(
    PixelPtr, CanvasContract,
    ::testing::Values(ContractCase {"width_0", [] { Canvas(4, 3).pixelPtr(4, 0); }, indexCheck},
                      ContractCase {"0_height", [] { Canvas(4, 3).pixelPtr(0, 3); }, indexCheck},
                      ContractCase {"minus1_0", [] { Canvas(4, 3).pixelPtr(-1, 0); }, indexCheck},
                      ContractCase {"0_minus1", [] { Canvas(4, 3).pixelPtr(0, -1); }, indexCheck},
                      ContractCase {"min_min", [] { Canvas(4, 3).pixelPtr(int32Min, int32Min); }, indexCheck},
                      ContractCase {"max_0", [] { Canvas(4, 3).pixelPtr(int32Max, 0); }, indexCheck},
                      ContractCase {"const_width_0",
                                    [] {
                                        const Canvas canvas(4, 3);
                                        canvas.pixelPtr(4, 0);
                                    },
                                    indexCheck},
                      ContractCase {"const_minus1_0",
                                    [] {
                                        const Canvas canvas(4, 3);
                                        canvas.pixelPtr(-1, 0);
                                    },
                                    indexCheck}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CanvasContract, BothConstructorsReportTheirOwnCheck)
{
    // One check per constructor: every way of breaking one constructor names the
    // same line, and the two constructors name different lines.
    const std::string newZeroWidth = failureOf([] { Canvas(0, 1); });
    const std::string newZeroHeight = failureOf([] { Canvas(1, 0); });
    const std::string adoptNull = failureOf([] { Canvas(PixelBuffer(), 1, 1); });
    const std::string adoptZero = failureOf([] { Canvas(onePixel(), 0, 1); });
    EXPECT_EQ(newZeroWidth, newZeroHeight);
    EXPECT_EQ(adoptNull, adoptZero);
    EXPECT_NE(newZeroWidth, adoptNull);
}

struct OversizeCase {
    std::uint32_t width;
    std::uint32_t height;
};

class CanvasSizeLimit : public ::testing::TestWithParam<OversizeCase> { };

// 4 × width × height bytes must fit in an unsigned 32-bit count; anything larger
// is refused as out of memory before an array is allocated or adopted.
TEST_P(CanvasSizeLimit, NewCanvasBeyondItIsOutOfMemory)
{
    const auto [width, height] = GetParam();
    EXPECT_THROW(Canvas(width, height), vellir::OutOfMemory);
}

TEST_P(CanvasSizeLimit, AdoptingCanvasBeyondItIsOutOfMemory)
{
    const auto [width, height] = GetParam();
    EXPECT_THROW(Canvas(onePixel(), width, height), vellir::OutOfMemory);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CanvasSizeLimit,
    ::testing::Values(OversizeCase {65536, 16384},  // 2^30 pixels: exactly 2^32 bytes
                      OversizeCase {16384, 65536}, OversizeCase {1u << 30, 1}, OversizeCase {1, 1u << 30},
                      OversizeCase {65536, 65536}, OversizeCase {uint32Max, 1}, OversizeCase {1, uint32Max},
                      OversizeCase {uint32Max, uint32Max},
                      // (2^16 + 1)^2 = 2^32 + 2^17 + 1: in 32-bit arithmetic it wraps to a small 131073.
                      OversizeCase {65537, 65537}));

// The largest allowed size, 2^30 − 1 pixels, would need 4 GiB to allocate, so it
// is checked only through adoption, which allocates nothing. The canvas is only
// asked its size: the one-pixel buffer stands in for the real array.
TEST(CanvasSizeLimit, AdoptingTheLargestAllowedSizeIsAccepted)
{
    const Canvas wide(onePixel(), (1u << 30) - 1, 1);
    EXPECT_EQ(wide.width(), (1u << 30) - 1);
    // 32767 × 32769 = 2^30 − 1.
    const Canvas square(onePixel(), 32767, 32769);
    EXPECT_EQ(square.height(), 32769u);
    EXPECT_EQ(square.getPixel(0, 0), lonePixel);
}

// Sizes are checked before a canvas is made, also for sides that a doubling
// takes beyond 32 bits, where a plain product would wrap to a small count.
TEST(CanvasSizeLimit, SizeCheckRefusesWhatNoCanvasCanHold)
{
    EXPECT_NO_THROW(vellir::checkCanvasSize(32767, 32769));
    EXPECT_THROW(vellir::checkCanvasSize(32768, 32768), vellir::OutOfMemory);
    EXPECT_THROW(vellir::checkCanvasSize(std::uint64_t {1} << 33, std::uint64_t {1} << 31), vellir::OutOfMemory);
    // 2^32 × 2^32 wraps to 0 in 64 bits.
    EXPECT_THROW(vellir::checkCanvasSize(std::uint64_t {1} << 32, std::uint64_t {1} << 32), vellir::OutOfMemory);
}

}  // namespace
