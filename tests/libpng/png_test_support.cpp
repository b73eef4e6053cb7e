#include "png_test_support.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "libpng/png_entry_points.h"
#include "main/failure.h"
#include "stream/stream_errors.h"

namespace vellir::testing {

namespace {

// Every test process binds libpng once, as the program does at start-up.
class PngLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { loadPngEntryPoints(); }
};

[[maybe_unused]] const ::testing::Environment* const pngLibrary =
    ::testing::AddGlobalTestEnvironment(new PngLibraryEnvironment);

}  // namespace

std::string failureOf(const std::function<void()>& call)
{
    try {
        call();
        return "no error";
    } catch (const ArrayBoundsError& e) {
        return "ArrayBoundsError: " + std::string(e.message());
    } catch (const ReadError& e) {
        return "ReadError: " + std::string(e.message());
    } catch (const WriteError& e) {
        return "WriteError: " + std::string(e.message());
    } catch (const OpenError& e) {
        return "OpenError: " + std::string(e.message());
    } catch (const CreateError& e) {
        return "CreateError: " + std::string(e.message());
    } catch (const Error& e) {
        return "Error: " + std::string(e.message());
    } catch (const Exception& e) {
        return "Exception: " + std::string(e.message());
    } catch (const AssertError&) {
        return "AssertError";
    } catch (const OutOfMemory&) {
        return "OutOfMemory";
    }
}

Rgba bytesOf(Pixel pixel)
{
    Rgba bytes;
    std::memcpy(bytes.data(), &pixel, sizeof pixel);
    return bytes;
}

Pixel pixelOf(Rgba bytes)
{
    Pixel pixel;
    std::memcpy(&pixel, bytes.data(), sizeof pixel);
    return pixel;
}

std::string describe(Rgba pixel)
{
    std::ostringstream out;
    out << "(r " << int{pixel[0]} << ", g " << int{pixel[1]} << ", b " << int{pixel[2]} << ", a " << int{pixel[3]}
        << ")";
    return out.str();
}

::testing::AssertionResult samePixels(const Canvas& canvas, const DecodedPng& wanted)
{
    if (canvas.width() != wanted.width || canvas.height() != wanted.height) {
        return ::testing::AssertionFailure() << "canvas is " << canvas.width() << "x" << canvas.height()
                                             << ", wanted " << wanted.width << "x" << wanted.height;
    }
    int differences = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (std::uint32_t y = 0; y < wanted.height; ++y) {
        for (std::uint32_t x = 0; x < wanted.width; ++x) {
            const Rgba produced = bytesOf(canvas.getPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
            const Rgba expected = wanted.pixel(x, y);
            if (produced != expected && ++differences <= 5) {
                result << "\n  at (" << x << ", " << y << "): produced " << describe(produced) << ", wanted "
                       << describe(expected);
            }
        }
    }
    if (differences == 0) {
        return ::testing::AssertionSuccess();
    }
    return result << "\n  " << differences << " pixel(s) differ";
}

std::vector<std::uint16_t> randomSamples(std::size_t count, int bitDepth, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    const std::uint32_t mask = (1U << bitDepth) - 1;
    std::vector<std::uint16_t> samples(count);
    for (auto& sample : samples) {
        sample = static_cast<std::uint16_t>(generator() & mask);
    }
    return samples;
}

}  // namespace vellir::testing
