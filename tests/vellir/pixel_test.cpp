#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "vellir/canvas.h"

namespace {

using vellir::Pixel;

struct PackCase {
    std::uint8_t blue, green, red, alpha;
    Pixel expected;  // alpha × 2^24 + blue × 2^16 + green × 2^8 + red, worked out by hand
};

class PackPixel : public ::testing::TestWithParam<PackCase> { };

TEST_P(PackPixel, PlacesEachChannelInItsByte)
{
    const PackCase& c = GetParam();
    EXPECT_EQ(vellir::packPixel(c.blue, c.green, c.red, c.alpha), c.expected);
}

// One channel at a time shows that the argument order is blue, green, red, alpha.
INSTANTIATE_TEST_SUITE_P(Values, PackPixel,
                         ::testing::Values(PackCase {0x33, 0x22, 0x11, 0x44, 0x44332211},
                                           PackCase {0, 0, 0, 0, 0x00000000},
                                           PackCase {0xFF, 0xFF, 0xFF, 0xFF, 0xFFFFFFFF},
                                           PackCase {0x01, 0, 0, 0, 0x00010000}, PackCase {0, 0x01, 0, 0, 0x00000100},
                                           PackCase {0, 0, 0x01, 0, 0x00000001}, PackCase {0, 0, 0, 0x80, 0x80000000},
                                           PackCase {0xFE, 0x7F, 0x80, 0x01, 0x01FE7F80}));

TEST(PackOpaquePixel, SetsAlphaTo255)
{
    EXPECT_EQ(vellir::packOpaquePixel(0x33, 0x22, 0x11), 0xFF332211u);
    EXPECT_EQ(vellir::packOpaquePixel(0, 0, 0), 0xFF000000u);
    EXPECT_EQ(vellir::packOpaquePixel(0xFF, 0xFF, 0xFF), vellir::opaqueWhite);
    EXPECT_EQ(vellir::packOpaquePixel(0x01, 0x02, 0x03), 0xFF010203u);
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
