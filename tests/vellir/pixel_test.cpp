#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "support/pixels.h"
#include "vellir/canvas.h"

namespace {

using vellir::Pixel;
using vellir::testing::bytesOf;
using vellir::testing::Rgba;

struct PackCase {
    std::uint8_t blue, green, red, alpha;
    Rgba expected;  // red, green, blue, alpha in memory, worked out by hand
};

class PackPixel : public ::testing::TestWithParam<PackCase> { };

TEST_P(PackPixel, PlacesEachChannelInItsByte)
{
    const PackCase& c = GetParam();
    EXPECT_EQ(bytesOf(vellir::packPixel(c.blue, c.green, c.red, c.alpha)), c.expected);
}

// One channel at a time shows that the argument order is blue, green, red, alpha.
INSTANTIATE_TEST_SUITE_P(
    Values, PackPixel,
    ::testing::Values(PackCase {0x33, 0x22, 0x11, 0x44, {0x11, 0x22, 0x33, 0x44}}, PackCase {0, 0, 0, 0, {0, 0, 0, 0}},
                      PackCase {0xFF, 0xFF, 0xFF, 0xFF, {0xFF, 0xFF, 0xFF, 0xFF}},
                      PackCase {0x01, 0, 0, 0, {0, 0, 0x01, 0}}, PackCase {0, 0x01, 0, 0, {0, 0x01, 0, 0}},
                      PackCase {0, 0, 0x01, 0, {0x01, 0, 0, 0}}, PackCase {0, 0, 0, 0x80, {0, 0, 0, 0x80}},
                      PackCase {0xFE, 0x7F, 0x80, 0x01, {0x80, 0x7F, 0xFE, 0x01}}));

TEST(PackOpaquePixel, SetsAlphaTo255)
{
    EXPECT_EQ(bytesOf(vellir::packOpaquePixel(0x33, 0x22, 0x11)), (Rgba {0x11, 0x22, 0x33, 0xFF}));
    EXPECT_EQ(bytesOf(vellir::packOpaquePixel(0, 0, 0)), (Rgba {0, 0, 0, 0xFF}));
    EXPECT_EQ(vellir::packOpaquePixel(0xFF, 0xFF, 0xFF), vellir::opaqueWhite);
    EXPECT_EQ(bytesOf(vellir::packOpaquePixel(0x01, 0x02, 0x03)), (Rgba {0x03, 0x02, 0x01, 0xFF}));
}

// The PNG reader and writer move RGBA samples as raw bytes, so the byte order in
// memory matters, not only the numeric value.
TEST(PixelLayout, MemoryOrderIsRedGreenBlueAlpha)
{
    const Pixel pixel = vellir::packPixel(0x33, 0x22, 0x11, 0x44);
    std::array<unsigned char, sizeof(Pixel)> bytes {};
    std::memcpy(bytes.data(), &pixel, sizeof pixel);
    EXPECT_EQ(bytes, (std::array<unsigned char, 4> {0x11, 0x22, 0x33, 0x44}));
}

}  // namespace
