// Feeds arbitrary bytes to the reader. Whatever the input, loading either
// gives a canvas or refuses the input with one of the program's own errors
// for bad data, or runs out of memory; a canvas that loads survives a round
// trip through the writer pixel for pixel. Anything else is a finding and
// ends the process: a crash, a sanitizer report, another exception, and a
// contract failure (AssertError), which means the code broke its own rule
// whatever the input was. An index-range failure (ArrayBoundsError) is a
// finding too, save the one that the design makes the answer to a palette
// index beyond the palette, a fault of the file's. Under the fuzzer's memory
// limit, an image that its input could honestly make cost more than the
// limit leaves is refused before any row of it is read (see
// refuseWhatCannotFit), so that running past the limit is a finding too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "libpng/png_entry_points.h"
#include "libpng/png_reader.h"
#include "libpng/png_writer.h"
#include "main/failure.h"
#include "support/memory_stream.h"

namespace {

using vellir::testing::Bytes;
using vellir::testing::MemoryStream;

// The index check that refuses a palette index beyond the palette, by the
// source file that its report names.
constexpr std::string_view paletteIndexCheck = "ArrayBoundsError src/libpng/png_converters.cpp(";

[[noreturn]] void finding(const vellir::Failure& failure)
{
    std::fputs("Finding: ", stdout);
    failure.print();
    std::fflush(stdout);
    std::abort();
}

void checkRoundTrip(const vellir::Canvas& loaded)
{
    MemoryStream written;
    vellir::savePNG(written, loaded);
    MemoryStream reread(written.written());
    const auto again = vellir::loadPNG(reread);
    const std::size_t pixels = std::size_t {loaded.width()} * loaded.height();
    if (again->width() != loaded.width() || again->height() != loaded.height()
        || std::memcmp(again->data(), loaded.data(), pixels * sizeof(vellir::Pixel)) != 0) {
        std::abort();
    }
}

// What a load may honestly cost, under the fuzzer's limit on resident memory.
// An input's data inflates at most 1032-fold, deflate's largest ratio. An
// image that its data could fill may be valid, and a whole load and round
// trip holds about four pixel-sized buffers at once (the canvas, the
// writer's copy of it or the written file, the reloaded canvas and its
// rows): 16 bytes a pixel. One that its data cannot fill is cut short, and a
// short file costs at most four times the rows it holds. The harness's own
// memory (its corpus, AddressSanitizer's quarantine and runtime) is allowed
// ownMiB beside that.
constexpr std::uint64_t largestInflation = 1032;
constexpr std::uint64_t wholeLoadBytesPerPixel = 16;
constexpr std::uint64_t shortFileCostPerRowByte = 4;
constexpr std::uint64_t ownMiB = 64;

// Bytes an image may honestly cost, set from the fuzzer's -rss_limit_mb; 0
// (no refusal) when the harness runs without a limit, as it replays a corpus.
std::uint64_t imageBudget = 0;
std::span<const std::uint8_t> currentInput;

void takeMemoryLimit(std::span<char*> arguments)
{
    constexpr std::string_view flag = "-rss_limit_mb=";
    for (const char* argument : arguments) {
        const std::string_view text(argument);
        if (text.starts_with(flag)) {
            const std::uint64_t limitMiB = std::strtoull(argument + flag.size(), nullptr, 10);
            imageBudget = limitMiB > ownMiB ? (limitMiB - ownMiB) << 20 : 0;
        }
    }
}

unsigned bitsPerPixel(unsigned bitDepth, unsigned colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3 * bitDepth;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2 * bitDepth;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4 * bitDepth;
    default: return bitDepth;
    }
}

// Refuses an image that its input could honestly make cost more than the
// budget. libpng has read the header, the first chunk, so its depth and
// colour type lie at their fixed offsets in the input.
void refuseWhatCannotFit(std::uint32_t width, std::uint32_t height)
{
    if (imageBudget == 0) {
        return;
    }
    constexpr std::size_t bitDepthOffset = 24;
    const unsigned bits = bitsPerPixel(currentInput[bitDepthOffset], currentInput[bitDepthOffset + 1]);
    // Each row of the plain image, with its filter byte; an interlaced one holds more.
    const std::uint64_t leastRowBytes = std::uint64_t {height} * (1 + (std::uint64_t {width} * bits + 7) / 8);
    const std::uint64_t fillable = largestInflation * currentInput.size();
    const std::uint64_t wholeLoad = wholeLoadBytesPerPixel * width * height;
    const std::uint64_t honestCost
        = leastRowBytes <= fillable ? wholeLoad : std::min(wholeLoad, shortFileCostPerRowByte * fillable);
    if (honestCost > imageBudget) {
        throw vellir::Exception("the harness refuses an image that could cost more than its memory limit");
    }
}

void bindLibpng()
{
    static const bool bound = (vellir::loadPngEntryPoints(), true);
    (void)bound;
}

}  // namespace

// libFuzzer's start-up hook: says which libpng the fuzzer runs against, since
// a run may load one built for fuzzing in place of the system's.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    takeMemoryLimit(std::span(*argv, static_cast<std::size_t>(*argc)));
    bindLibpng();
    using Version = decltype(&::png_get_libpng_ver);
    const auto version
        = reinterpret_cast<Version>(vellir::platform::findSymbol(vellir::pngLibrary().library, "png_get_libpng_ver"));
    std::fprintf(stderr, "libpng %s\n", version != nullptr ? version(nullptr) : "of unknown version");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bindLibpng();
    MemoryStream input(Bytes(data, data + size));
    currentInput = std::span(data, size);
    try {
        checkRoundTrip(*vellir::loadPNG(input, refuseWhatCannotFit));
    } catch (const vellir::AssertError& failure) {
        finding(failure);
    } catch (const vellir::ArrayBoundsError& failure) {
        if (!failure.message().starts_with(paletteIndexCheck)) {
            finding(failure);
        }
    } catch (const vellir::Failure&) {
        // Refusing bad input with the program's own error is the wanted outcome.
    } catch (const std::bad_alloc&) {
        // So is running out of memory on an image too large for this process.
    }
    return 0;
}
