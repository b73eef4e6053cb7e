#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <regex>
#include <string>

#include "assert_report.h"
#include "main/failure.h"
#include "vellir/canvas.h"

namespace {

using vellir::Canvas;
using vellir::PixelBuffer;

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t uint32Max = std::numeric_limits<std::uint32_t>::max();

PixelBuffer onePixel()
{
    return PixelBuffer(new vellir::Pixel[1] {0x12345678});
}

// The report names the canvas source relative to the repository root and a line
// of it that holds a contract check; the line is looked up rather than written
// down, so that editing the file does not break the test.
void expectCanvasContractReport(const std::string& report)
{
    std::smatch match;
    ASSERT_TRUE(
        std::regex_match(report, match, std::regex("AssertError Failure src/vellir/canvas\\.cpp\\(([1-9][0-9]*)\\)\n")))
        << "report: " << report;
    const std::string checkedLine = vellir::testing::sourceLine("src/vellir/canvas.cpp", std::stoul(match[1].str()));
    EXPECT_NE(checkedLine.find("check("), std::string::npos) << "reported line: " << checkedLine;
}

struct ContractCase {
    const char* name;
    std::function<void()> operation;
};

void PrintTo(const ContractCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasContract : public ::testing::TestWithParam<ContractCase> { };

TEST_P(CanvasContract, FailsWithAssertErrorNamingTheCanvasSource)
{
    expectCanvasContractReport(vellir::testing::assertReport(GetParam().operation));
}

INSTANTIATE_TEST_SUITE_P(
    Constructors, CanvasContract,
    ::testing::Values(ContractCase {"new_0x7", [] { Canvas(0, 7); }}, ContractCase {"new_7x0", [] { Canvas(7, 0); }},
                      ContractCase {"new_0x0", [] { Canvas(0, 0); }},
                      // The zero check comes before the size limit, so a huge other side is still a contract failure.
                      ContractCase {"new_0xMax", [] { Canvas(0, uint32Max); }},
                      ContractCase {"adopt_null", [] { Canvas(PixelBuffer(), 2, 2); }},
                      ContractCase {"adopt_0x1", [] { Canvas(onePixel(), 0, 1); }},
                      ContractCase {"adopt_1x0", [] { Canvas(onePixel(), 1, 0); }},
                      ContractCase {"adopt_null_0x0", [] { Canvas(PixelBuffer(), 0, 0); }}),
    [](const auto& test) { return std::string(test.param.name); });

// pixelPtr on a 4 × 3 canvas: coordinates compare unsigned, so negatives fail too.
INSTANTIATE_TEST_SUITE_P(PixelPtr, CanvasContract,
                         ::testing::Values(ContractCase {"width_0", [] { Canvas(4, 3).pixelPtr(4, 0); }},
                                           ContractCase {"0_height", [] { Canvas(4, 3).pixelPtr(0, 3); }},
                                           ContractCase {"minus1_0", [] { Canvas(4, 3).pixelPtr(-1, 0); }},
                                           ContractCase {"0_minus1", [] { Canvas(4, 3).pixelPtr(0, -1); }},
                                           ContractCase {"min_min", [] { Canvas(4, 3).pixelPtr(int32Min, int32Min); }},
                                           ContractCase {"max_0", [] { Canvas(4, 3).pixelPtr(int32Max, 0); }},
                                           ContractCase {"const_width_0",
                                                         [] {
                                                             const Canvas canvas(4, 3);
                                                             canvas.pixelPtr(4, 0);
                                                         }},
                                           ContractCase {"const_minus1_0",
                                                         [] {
                                                             const Canvas canvas(4, 3);
                                                             canvas.pixelPtr(-1, 0);
                                                         }}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CanvasContract, BothConstructorsReportTheirOwnCheck)
{
    // One check per constructor: every way of breaking one constructor names the
    // same line, and the two constructors name different lines.
    const std::string newZeroWidth = vellir::testing::assertReport([] { Canvas(0, 1); });
    const std::string newZeroHeight = vellir::testing::assertReport([] { Canvas(1, 0); });
    const std::string adoptNull = vellir::testing::assertReport([] { Canvas(PixelBuffer(), 1, 1); });
    const std::string adoptZero = vellir::testing::assertReport([] { Canvas(onePixel(), 0, 1); });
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
    EXPECT_EQ(square.getPixel(0, 0), 0x12345678u);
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
