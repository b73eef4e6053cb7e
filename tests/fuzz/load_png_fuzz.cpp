// Feeds arbitrary bytes to the reader. Whatever the input, loading either
// gives a canvas or refuses the input with one of the program's own errors
// for bad data, or runs out of memory; a canvas that loads survives a round
// trip through the writer pixel for pixel. Anything else is a finding and
// ends the process: a crash, a sanitizer report, another exception, and a
// contract failure (AssertError), which means the code broke its own rule
// whatever the input was. An index-range failure (ArrayBoundsError) is a
// finding too, save the one that the design makes the answer to a palette
// index beyond the palette, a fault of the file's. Under the fuzzer's memory
// limit, an input whose load and round trip would cost more than the limit
// leaves, AddressSanitizer's share included, is refused before any row of it
// is read (see refuseWhatCannotFit), so that running past the limit is a
// finding too.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

[[noreturn]] void refuse()
{
    throw vellir::Exception("the harness refuses an image that could cost more than its memory limit");
}

// The written file of a round trip, kept in blocks of its own so that it
// costs what it holds and is never copied whole, and read back from them.
// Past `room` bytes it refuses the input: no more fits under the limit.
class WrittenFile final : public vellir::Stream {
public:
    explicit WrittenFile(std::uint64_t room) : room_(room) { }

    std::uint32_t writeRaw(const void* buffer, std::uint32_t size) override
    {
        if (size > room_ - std::min(room_, written_)) {
            refuse();
        }
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        for (std::uint32_t done = 0; done < size;) {
            if (blocks_.empty() || blocks_.back().size() == blockSize) {
                blocks_.emplace_back().reserve(blockSize);
            }
            Bytes& block = blocks_.back();
            const std::size_t count = std::min<std::size_t>(size - done, blockSize - block.size());
            block.insert(block.end(), bytes + done, bytes + done + count);
            done += static_cast<std::uint32_t>(count);
        }
        written_ += size;
        return size;
    }

    std::uint32_t readRaw(void* buffer, std::uint32_t size) override
    {
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        std::uint32_t done = 0;
        while (done < size && readBlock_ < blocks_.size()) {
            const Bytes& block = blocks_[readBlock_];
            const std::size_t count = std::min<std::size_t>(size - done, block.size() - readOffset_);
            std::memcpy(bytes + done, block.data() + readOffset_, count);
            done += static_cast<std::uint32_t>(count);
            readOffset_ += count;
            if (readOffset_ == block.size()) {
                ++readBlock_;
                readOffset_ = 0;
            }
        }
        return done;
    }

private:
    static constexpr std::size_t blockSize = std::size_t {1} << 20;
    std::uint64_t room_;
    std::uint64_t written_ = 0;
    std::vector<Bytes> blocks_;
    std::size_t readBlock_ = 0;
    std::size_t readOffset_ = 0;
};

// Bytes an input may cost beside the harness's own, set from the fuzzer's
// -rss_limit_mb; 0 (no refusal) when the harness runs without a limit, as it
// replays a corpus.
std::uint64_t imageBudget = 0;
// What the rule left of the budget for the round trip's written file.
std::uint64_t writtenRoom = 0;
std::span<const std::uint8_t> currentInput;

void checkRoundTrip(const vellir::Canvas& loaded)
{
    WrittenFile written(imageBudget == 0 ? std::numeric_limits<std::uint64_t>::max() : writtenRoom);
    vellir::savePNG(written, loaded);
    const auto again = vellir::loadPNG(written);
    const std::size_t pixels = std::size_t {loaded.width()} * loaded.height();
    if (again->width() != loaded.width() || again->height() != loaded.height()
        || std::memcmp(again->data(), loaded.data(), pixels * sizeof(vellir::Pixel)) != 0) {
        std::abort();
    }
}

// What a load and its round trip cost, AddressSanitizer's share included,
// measured against the fuzzer's limit on resident memory (its peak, as the
// system counts it). The harness's own memory (libFuzzer, its corpus, the
// sanitizer's runtime and its quarantine of freed blocks, at most 16 MiB
// with their shadow) is allowed ownMiB; each input has the rest.
//
// - AddressSanitizer writes the shadow of a block it maps for a large
//   allocation, an eighth of the block, and again when the block is freed,
//   whether or not a byte of it was touched. Either time the shadow is
//   resident only until the call returns, so of all the blocks a header
//   makes, only the largest one's eighth comes on top of what is held.
// - A file whose image data holds every row loads into the canvas (4 bytes a
//   pixel) and the rows libpng delivers; its round trip holds the canvas,
//   the written file, and the reloaded canvas and its rows (4 bytes a pixel
//   each), so 12 bytes a pixel, a pointer per row and what is written, which
//   the written file refuses past the room left for it.
// - A file whose data ends before the image does is cut short: the reader
//   spends the rows that its data inflates to, and for an interlaced image
//   at most four times that (the pixels of a pass are placed into image rows
//   that hold more than the pass's own bytes).
// - Either way a few rows (libpng's current and previous one, the reader's,
//   the writer's filter rows) and ownWork for zlib's states and libpng's
//   structures.
constexpr std::uint64_t ownMiB = 64;
constexpr std::uint64_t shadowScale = 8;
constexpr std::uint64_t canvasBytesPerPixel = sizeof(vellir::Pixel);
constexpr std::uint64_t roundTripBytesPerPixel = 3 * canvasBytesPerPixel;
constexpr std::uint64_t shortFileCostPerRowByte = 1;
constexpr std::uint64_t shortInterlacedFileCostPerRowByte = 4;
constexpr std::uint64_t rowsAtWork = 6;
constexpr std::uint64_t ownWork = std::uint64_t {2} << 20;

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

std::uint64_t rowBytes(std::uint64_t columns, unsigned bits)
{
    return (columns * bits + 7) / 8;
}

// The filtered bytes of a whole image as its data holds them: each row with
// its filter byte, for an interlaced one each row of each of its passes.
std::uint64_t imageDataBytes(std::uint32_t width, std::uint32_t height, unsigned bits, bool interlaced)
{
    if (!interlaced) {
        return std::uint64_t {height} * (1 + rowBytes(width, bits));
    }
    struct Pass {
        unsigned firstColumn, firstRow, columnStep, rowStep;
    };
    constexpr std::array<Pass, 7> passes {
        {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    const auto count = [](std::uint64_t size, unsigned first, unsigned step) {
        return size > first ? (size - first + step - 1) / step : 0;
    };
    std::uint64_t bytes = 0;
    for (const Pass& pass : passes) {
        const std::uint64_t columns = count(width, pass.firstColumn, pass.columnStep);
        if (columns != 0) {
            bytes += count(height, pass.firstRow, pass.rowStep) * (1 + rowBytes(columns, bits));
        }
    }
    return bytes;
}

std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes)
{
    return std::uint32_t {bytes[0]} << 24 | std::uint32_t {bytes[1]} << 16 | std::uint32_t {bytes[2]} << 8 | bytes[3];
}

// How many bytes the input's image data inflates to, counted up to `enough`:
// the data of the IDAT chunks that follow one another from the first one on,
// which is all that libpng reads of the image, as far as zlib takes it.
std::uint64_t inflatedImageData(std::span<const std::uint8_t> input, std::uint64_t enough)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) {
        std::abort();
    }
    std::array<std::uint8_t, 1 << 16> out {};
    std::uint64_t inflated = 0;
    bool inIdat = false;
    int status = Z_OK;
    for (std::size_t at = 8; at + 8 <= input.size() && status == Z_OK && inflated < enough;) {
        const std::uint64_t length = bigEndian32(input.subspan(at));
        const bool idat = std::memcmp(input.data() + at + 4, "IDAT", 4) == 0;
        if (inIdat && !idat) {
            break;
        }
        inIdat = idat;
        const std::size_t dataAt = at + 8;
        const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(length, input.size() - dataAt));
        if (idat) {
            stream.next_in = const_cast<Bytef*>(input.data() + dataAt);
            stream.avail_in = static_cast<uInt>(available);
            while (status == Z_OK && inflated < enough && (stream.avail_in != 0 || stream.avail_out == 0)) {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                status = inflate(&stream, Z_NO_FLUSH);
                inflated += out.size() - stream.avail_out;
                if (status == Z_BUF_ERROR) {
                    status = Z_OK;
                    break;
                }
            }
        }
        at = dataAt + available + 4;
    }
    inflateEnd(&stream);
    return inflated;
}

// Refuses an input whose load and round trip could cost more than the
// budget, and leaves what remains of it for the round trip's written file.
// libpng has read the header, the first chunk, so its depth, colour type and
// interlace method lie at their fixed offsets in the input.
void refuseWhatCannotFit(std::uint32_t width, std::uint32_t height)
{
    if (imageBudget == 0) {
        return;
    }
    constexpr std::size_t bitDepthOffset = 24;
    const unsigned bits = bitsPerPixel(currentInput[bitDepthOffset], currentInput[bitDepthOffset + 1]);
    const bool interlaced = currentInput[bitDepthOffset + 4] != 0;
    const std::uint64_t pixels = std::uint64_t {width} * height;
    const std::uint64_t canvas = canvasBytesPerPixel * pixels;
    const std::uint64_t imageRow = rowBytes(width, bits);
    // The reader's one block of rows, or for an interlaced image the passes
    // it holds back, at most a byte a pixel of whole 8 × 8 blocks.
    const std::uint64_t rows
        = interlaced ? (std::uint64_t {width} + 7) / 8 * 8 * ((std::uint64_t {height} + 7) / 8 * 8) : imageRow * height;
    const std::uint64_t largestBlock = std::max(canvas, rows);
    const std::uint64_t load = canvas + rows;

    const std::uint64_t fixed
        = largestBlock / shadowScale + rowsAtWork * (std::max(imageRow, canvasBytesPerPixel * width) + 64) + ownWork;
    const std::uint64_t wholeHeld
        = std::max(load, roundTripBytesPerPixel * pixels + sizeof(void*) * std::uint64_t {height});
    // A file that fits whole fits cut short too, and only a whole one reaches
    // the round trip, so its data is inflated only when the rule depends on
    // it, and only as far as the limit allows.
    std::uint64_t cost = fixed + wholeHeld;
    if (cost > imageBudget) {
        if (fixed > imageBudget) {
            refuse();
        }
        const std::uint64_t costPerRowByte = interlaced ? shortInterlacedFileCostPerRowByte : shortFileCostPerRowByte;
        const std::uint64_t whole = imageDataBytes(width, height, bits, interlaced);
        const std::uint64_t enough
            = fixed + load <= imageBudget ? whole : std::min(whole, (imageBudget - fixed) / costPerRowByte + 1);
        const std::uint64_t inflated = inflatedImageData(currentInput, enough);
        if (inflated >= whole) {
            refuse();
        }
        cost = fixed + std::min(load, costPerRowByte * inflated);
    }
    if (cost > imageBudget) {
        refuse();
    }
    writtenRoom = imageBudget - cost;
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
