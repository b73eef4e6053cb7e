/*
 * Converts between a pixel and its bytes by plain bit copy, and compares two pixel sources
 * position by position, row after row, for a gtest assertion.
 */
#include "support/pixels.h"

#include <bit>
#include <sstream>

namespace vellir::testing {

Rgba bytesOf(Pixel pixel)
{
    return std::bit_cast<Rgba>(pixel);
}

Pixel pixelOf(Rgba bytes)
{
    return std::bit_cast<Pixel>(bytes);
}

std::string describe(Rgba pixel)
{
    std::ostringstream out;
    out << "(r " << int {pixel[0]} << ", g " << int {pixel[1]} << ", b " << int {pixel[2]} << ", a " << int {pixel[3]}
        << ")";
    return out.str();
}

::testing::AssertionResult comparePixels(std::uint32_t width, std::uint32_t height, const PixelAt& produced,
                                         const PixelAt& wanted)
{
    constexpr int shown = 5;
    int differences = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Rgba got = produced(x, y);
            const Rgba expected = wanted(x, y);
            // The count goes up before the limit is tested, so 8 differing pixels give five
            // described positions and a total of 8.
            if (got != expected && ++differences <= shown) {
                result << "\n  at (" << x << ", " << y << "): produced " << describe(got) << ", wanted "
                       << describe(expected);
            }
        }
    }
    // An image of width or height 0 has no position to compare and so succeeds.
    if (differences == 0) {
        return ::testing::AssertionSuccess();
    }
    return result << "\n  " << differences << " pixel(s) differ";
}

}  // namespace vellir::testing
