/*
 * Gives the codec tests their shared helpers: it registers the loading of libpng's entry points
 * before any test runs, compares a canvas with a reference decode, and makes repeatable random
 * samples.
 */
#include "png_test_support.h"

#include <algorithm>

#include "libpng/png_entry_points.h"

namespace vellir::testing {

namespace {

// Every test process binds libpng once, as the program does at start-up.
class PngLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { loadPngEntryPoints(); }
};

// Registration happens while statics are initialised, before RUN_ALL_TESTS calls SetUp; GoogleTest
// then owns the environment and deletes it.
[[maybe_unused]] const ::testing::Environment* const pngLibrary
    = ::testing::AddGlobalTestEnvironment(new PngLibraryEnvironment);

}  // namespace

::testing::AssertionResult samePixels(const Canvas& canvas, const DecodedPng& wanted)
{
    if (canvas.width() != wanted.width || canvas.height() != wanted.height) {
        return ::testing::AssertionFailure() << "canvas is " << canvas.width() << "x" << canvas.height() << ", wanted "
                                             << wanted.width << "x" << wanted.height;
    }
    return comparePixels(
        wanted.width, wanted.height,
        [&](std::uint32_t x, std::uint32_t y) {
            return bytesOf(canvas.getPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
        },
        [&](std::uint32_t x, std::uint32_t y) { return wanted.pixel(x, y); });
}

std::vector<std::uint16_t> randomSamples(std::size_t count, int bitDepth, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    // A depth of 8 gives mask 255 and 16 gives 65535, the widest a sample holds; a greater depth
    // would lose bits in the cast below.
    const std::uint32_t mask = (1U << bitDepth) - 1;
    std::vector<std::uint16_t> samples(count);
    for (auto& sample : samples) {
        sample = static_cast<std::uint16_t>(generator() & mask);
    }
    return samples;
}

}  // namespace vellir::testing
