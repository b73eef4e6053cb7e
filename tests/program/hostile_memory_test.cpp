// What a hostile file can make a run spend. Headers and chunk lengths may
// declare gigabytes; a run must spend what the file really holds. Each file
// is made here from a few chunks and handed to the real program, whose peak
// resident memory must stay under one bound while it fails with its line.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/png_fixture.h"
#include "support/process.h"
#include "support/report.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

// Well above a small run's own need, and far below what any declared size
// in these files would cost if it were allocated and touched.
constexpr long memoryBoundKiB = 64 * 1024;

// AddressSanitizer writes a shadow byte for every 8 bytes of each block when
// it is made, so there a declared size does cost memory. The bound holds for
// the program as it is built for use; sanitized runs check everything else.
#ifdef __SANITIZE_ADDRESS__
constexpr bool memoryIsTheProgramsOwn = false;
#else
constexpr bool memoryIsTheProgramsOwn = true;
#endif

Bytes pngFile(std::initializer_list<Bytes> chunks)
{
    Bytes file = pngSignature();
    for (const Bytes& chunk : chunks) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

Bytes header(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, bool interlaced)
{
    return makeChunk("IHDR", ihdrData(width, height, bitDepth, colourType, interlaced));
}

Bytes end()
{
    return makeChunk("IEND", {});
}

// A chunk's length and type, declaring `length` bytes that the file never holds.
Bytes declaredChunk(std::string_view type, std::uint32_t length)
{
    Bytes chunk = makeChunk(type, {});
    chunk.resize(8);
    for (std::size_t i = 0; i < 4; ++i) {
        chunk[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    }
    return chunk;
}

// `count` zero bytes as raw deflate data of a stream of their own, ended by
// `flush` (Z_FULL_FLUSH: on a byte boundary, with more data to follow;
// Z_FINISH: the last), and their Adler-32 checksum.
struct DeflatedZeros {
    Bytes data;
    uLong adler;
};

DeflatedZeros deflatedZeros(std::size_t count, int flush)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::vector<std::uint8_t> zeros(count);
    stream.next_in = zeros.data();
    stream.avail_in = static_cast<uInt>(count);
    DeflatedZeros deflated {{}, adler32(adler32(0, nullptr, 0), zeros.data(), static_cast<uInt>(count))};
    int status = Z_OK;
    do {
        std::array<std::uint8_t, 16384> out;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        status = deflate(&stream, flush);
        deflated.data.insert(deflated.data.end(), out.data(), stream.next_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    deflateEnd(&stream);
    return deflated;
}

// The zeros that zlibZeros compresses once. It is small, as what is left
// after the last whole block is compressed for each file.
constexpr std::size_t zeroBlockBytes = std::size_t {64} << 10;

// The zlib stream of `count` zero bytes, never holding them all. Compressing
// each file's tens of megabytes of zeros took most of the time of this
// program's tables under qemu-user, so one block of zeros is compressed once
// and repeated: a block refers to no byte before its own, and so decodes to
// the same zeros wherever it stands.
Bytes zlibZeros(std::uint64_t count)
{
    static const DeflatedZeros block = deflatedZeros(zeroBlockBytes, Z_FULL_FLUSH);
    // Deflate with a 32 KiB window and no preset dictionary, at the highest level.
    Bytes stream {0x78, 0xDA};
    uLong adler = adler32(0, nullptr, 0);
    for (std::uint64_t blocks = count / zeroBlockBytes; blocks > 0; --blocks) {
        stream.insert(stream.end(), block.data.begin(), block.data.end());
        adler = adler32_combine(adler, block.adler, static_cast<z_off_t>(zeroBlockBytes));
    }
    const std::size_t rest = static_cast<std::size_t>(count % zeroBlockBytes);
    const DeflatedZeros last = deflatedZeros(rest, Z_FINISH);
    stream.insert(stream.end(), last.data.begin(), last.data.end());
    adler = adler32_combine(adler, last.adler, static_cast<z_off_t>(rest));
    for (int shift = 24; shift >= 0; shift -= 8) {
        stream.push_back(static_cast<std::uint8_t>(adler >> shift));
    }
    return stream;
}

// The files' rows are made of that stream, so it must hold exactly the zeros
// asked for, within a block, at its edges and over several.
TEST(ZlibZeros, DecodeToExactlyThatManyZeros)
{
    constexpr std::uint64_t block = zeroBlockBytes;
    for (const std::uint64_t count :
         {std::uint64_t {0}, std::uint64_t {1}, block - 1, block, block + 1, 3 * block + 5}) {
        SCOPED_TRACE(std::to_string(count) + " zeros");
        Bytes stream = zlibZeros(count);
        z_stream inflater {};
        ASSERT_EQ(inflateInit(&inflater), Z_OK);
        inflater.next_in = stream.data();
        inflater.avail_in = static_cast<uInt>(stream.size());
        std::uint64_t decoded = 0;
        std::uint64_t nonZero = 0;
        int status = Z_OK;
        while (status == Z_OK) {
            std::array<std::uint8_t, 65536> out;
            inflater.next_out = out.data();
            inflater.avail_out = out.size();
            status = inflate(&inflater, Z_NO_FLUSH);
            const auto produced = static_cast<std::size_t>(inflater.next_out - out.data());
            decoded += produced;
            nonZero += static_cast<std::uint64_t>(std::count_if(out.begin(),
                                                                out.begin() + static_cast<std::ptrdiff_t>(produced),
                                                                [](std::uint8_t byte) { return byte != 0; }));
        }
        inflateEnd(&inflater);
        EXPECT_EQ(status, Z_STREAM_END);
        EXPECT_EQ(inflater.avail_in, 0u) << "bytes after the stream's end";
        EXPECT_EQ(decoded, count);
        EXPECT_EQ(nonZero, 0u);
    }
}

// The rows of an image as its IDAT holds them, for one pass: how many, and the
// bytes of each, its filter byte included.
struct RowRun {
    std::uint64_t rows;
    std::size_t rowBytes;
};

// The rows of a width × height image, pass by pass: the seven Adam7 passes,
// an empty one with no rows, or the image's rows as one pass.
std::vector<RowRun> passRows(std::uint32_t width, std::uint32_t height, unsigned bitsPerPixel, bool interlaced)
{
    struct Pass {
        std::uint32_t column, row, columnStep, rowStep;
    };
    const std::vector<Pass> passes = interlaced
        ? std::vector<Pass> {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass> {{0, 0, 1, 1}};
    const auto count = [](std::uint32_t size, std::uint32_t first, std::uint32_t step) {
        return size > first ? (std::uint64_t {size} - first + step - 1) / step : 0;
    };
    std::vector<RowRun> runs;
    for (const Pass& pass : passes) {
        const std::uint64_t columns = count(width, pass.column, pass.columnStep);
        runs.push_back({columns > 0 ? count(height, pass.row, pass.rowStep) : 0,
                        static_cast<std::size_t>(1 + (columns * bitsPerPixel + 7) / 8)});
    }
    return runs;
}

std::uint64_t bytesOf(std::span<const RowRun> runs)
{
    std::uint64_t bytes = 0;
    for (const RowRun& run : runs) {
        bytes += run.rows * run.rowBytes;
    }
    return bytes;
}

// One IDAT holding `runs` of all-zero rows (each a filter byte and zero samples) and no more.
Bytes zeroRows(std::span<const RowRun> runs)
{
    return makeChunk("IDAT", zlibZeros(bytesOf(runs)));
}

// The complete IDAT of an all-zero image.
Bytes zeroImageData(std::uint32_t width, std::uint32_t height, unsigned bitsPerPixel, bool interlaced)
{
    return zeroRows(passRows(width, height, bitsPerPixel, interlaced));
}

Bytes tinyImageData()
{
    const std::array<std::uint8_t, 16> zeros {};
    std::array<std::uint8_t, 64> compressed {};
    uLongf size = compressed.size();
    compress(compressed.data(), &size, zeros.data(), zeros.size());
    return makeChunk("IDAT", std::span(compressed.data(), size));
}

struct HostileFile {
    std::string name;
    Bytes file;
    std::string line;
};

// A 32-bit address space has room for less: a row size times the height must
// stay below 2^32 there, and a buffer of 2 GiB or more cannot be had at all.
constexpr bool addressSpaceIs32Bit = sizeof(void*) == 4;

// Whether the program can have one block of `bytes`, as this process, run the
// same way, finds it. A 32-bit address space that qemu-user emulates is split
// by the emulator's own mappings (mipsel's largest free range is under 1 GiB
// there), so the program cannot have a buffer that the kernel's layout would
// leave room for. The Windows program is large-address-aware and this test is
// not, so there this process cannot answer for it, and the room is taken as
// there.
bool roomFor(std::size_t bytes)
{
#ifdef _WIN32
    (void)bytes;
    return true;
#else
    void* const block = std::malloc(bytes);
    std::free(block);
    return block != nullptr;
#endif
}

std::vector<HostileFile> hostileFiles(bool interlaced)
{
    const char* const outOfMemory = "Error: Out of memory\n";
    const char* const tooLarge = "Error: loadPNG: Image too large.\n";
    const char* const notEnoughImageData = "Error: loadPNG: Not enough image data\n";
    const char* const notEnoughData = "Error: not enough data in stream\n";
    // The canvas of a 16383 x 16383 image, which the reader makes before any row arrives.
    const bool canvasFits = !addressSpaceIs32Bit || roomFor(std::size_t {16383} * 16383 * 4);
    std::vector<HostileFile> files = {
        // Composing these would need a canvas beyond the limit, so no row is read;
        // in 32 bits the first one's rows alone are already more than memory counts.
        {"32767 x 32767 RGBA 16-bit, tiny IDAT",
         pngFile({header(32767, 32767, 16, pngRgba, interlaced), tinyImageData(), end()}),
         addressSpaceIs32Bit ? tooLarge : outOfMemory},
        {"32767 x 32767 grey 8-bit, tiny IDAT",
         pngFile({header(32767, 32767, 8, pngGrey, interlaced), tinyImageData(), end()}), outOfMemory},
        {"valid 32000 x 32000 grey 1-bit",
         pngFile({header(32000, 32000, 1, pngGrey, interlaced), zeroImageData(32000, 32000, 1, interlaced), end()}),
         outOfMemory},
        {"valid 65535 x 8193 grey 8-bit",
         pngFile({header(65535, 8193, 8, pngGrey, interlaced), zeroImageData(65535, 8193, 8, interlaced), end()}),
         outOfMemory},
        // The largest images that can be composed: buffers are made for them, but
        // only the rows that arrive are ever touched. The first one, read whole,
        // needs 2 GiB for its rows, which a 32-bit address space has not got.
        {"16383 x 16383 RGBA 16-bit, tiny IDAT",
         pngFile({header(16383, 16383, 16, pngRgba, interlaced), tinyImageData(), end()}),
         addressSpaceIs32Bit && (!interlaced || !canvasFits) ? outOfMemory : notEnoughImageData},
        {"16383 x 16383 grey 8-bit, tiny IDAT",
         pngFile({header(16383, 16383, 8, pngGrey, interlaced), tinyImageData(), end()}),
         canvasFits ? notEnoughImageData : outOfMemory},
        {"zTXt declaring 0x7FFFFFFF bytes",
         pngFile({header(16, 16, 8, pngGrey, interlaced), declaredChunk("zTXt", 0x7FFFFFFF)}), notEnoughData},
    };
    // Chunks that libpng would hold whole at their declared length.
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP"}) {
        files.push_back({std::string(type) + " declaring 0x3FFFFFFF bytes",
                         pngFile({header(16, 16, 8, pngGrey, interlaced), declaredChunk(type, 0x3FFFFFFF)}),
                         notEnoughData});
    }
    return files;
}

class HostileMemory : public ::testing::TestWithParam<bool> { };

TEST_P(HostileMemory, RunSpendsWhatTheFileHoldsNotWhatItDeclares)
{
    for (const HostileFile& hostile : hostileFiles(GetParam())) {
        SCOPED_TRACE(hostile.name + " (" + std::to_string(hostile.file.size()) + " bytes)");
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", hostile.file);
        const ProcessResult result = runProcess(VELLIR_COMPOSE, {}, {dir.path(), {}});
        expectReport(result, hostile.line);
        // Wine keeps no memory counters of a finished process; there the lines are checked alone.
        if (memoryIsTheProgramsOwn && result.peakMemoryKiB != 0) {
            EXPECT_LT(result.peakMemoryKiB, memoryBoundKiB);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Interlacing, HostileMemory, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Adam7" : "Progressive"; });

// An interlaced image whose file ends early, after or inside one of its passes.
struct ShortImage {
    std::string name;
    std::uint32_t width;
    std::uint32_t height;
    int bitDepth;
    int colourType;
    unsigned bitsPerPixel;
};

// Where a file's data ends: after its first `passes` passes, or after the
// first row of the one after them, or half-way through its rows.
struct Cut {
    enum class OfTheNext { nothing, firstRow, half };
    std::size_t passes;
    OfTheNext ofTheNext;
};

std::string nameOf(const Cut& cut)
{
    const std::string next = std::to_string(cut.passes + 1);
    switch (cut.ofTheNext) {
    case Cut::OfTheNext::firstRow: return "after the first row of pass " + next;
    case Cut::OfTheNext::half: return "half-way through pass " + next;
    default: return "after pass " + std::to_string(cut.passes);
    }
}

std::vector<RowRun> rowsUpTo(const ShortImage& image, const Cut& cut)
{
    std::vector<RowRun> runs = passRows(image.width, image.height, image.bitsPerPixel, true);
    runs.resize(cut.passes + (cut.ofTheNext == Cut::OfTheNext::nothing ? 0 : 1));
    if (cut.ofTheNext == Cut::OfTheNext::firstRow) {
        runs.back().rows = std::min<std::uint64_t>(runs.back().rows, 1);
    } else if (cut.ofTheNext == Cut::OfTheNext::half) {
        runs.back().rows /= 2;
    }
    return runs;
}

// The chunks before the image data: the header, and a palette of one colour
// for a palette image, whose all-zero rows index only that.
Bytes headerOf(const ShortImage& image, bool interlaced)
{
    Bytes chunks = header(image.width, image.height, image.bitDepth, image.colourType, interlaced);
    if (image.colourType == pngPalette) {
        const Bytes palette = makeChunk("PLTE", std::array<std::uint8_t, 3> {});
        chunks.insert(chunks.end(), palette.begin(), palette.end());
    }
    return chunks;
}

// The same image without interlacing, holding as many bytes of rows as `runs`
// and never the whole image: the passes of a narrow image of a few bits a
// pixel, a filter byte and a rounded byte on each of their rows, can hold
// more bytes than all of its plain rows.
Bytes plainFileHolding(const ShortImage& image, std::span<const RowRun> runs)
{
    const RowRun row = passRows(image.width, image.height, image.bitsPerPixel, false).front();
    const std::uint64_t rows
        = std::min<std::uint64_t>((bytesOf(runs) + row.rowBytes - 1) / row.rowBytes, image.height - 1);
    return pngFile({headerOf(image, false), zeroRows(std::vector<RowRun> {{rows, row.rowBytes}}), end()});
}

// The Adam7 passes: where each takes its first pixel, and the steps between them.
struct Adam7Pass {
    std::uint32_t column, row, columnStep, rowStep;
};
constexpr std::array<Adam7Pass, 7> adam7 {
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// What the reader may hold when a file ends after `delivered` (the rows of
// each pass that arrived): the rows of the passes it holds back, as they
// arrived (as many of the first passes as fit together in a byte a pixel of
// whole 8 x 8 blocks), and the canvas down to the deepest row that it has
// placed pixels on. Rows of a later pass are placed as they arrive, each
// with the held rows above the next row of its pass; once four times the
// bytes that arrived cover the canvas and the held passes, the held rows are
// placed whole.
std::uint64_t heldByTheReader(const ShortImage& image, std::span<const RowRun> delivered)
{
    const std::vector<RowRun> passes = passRows(image.width, image.height, image.bitsPerPixel, true);
    const auto wholeBlocks = [](std::uint32_t size) { return (std::uint64_t {size} + 7) / 8 * 8; };
    const std::uint64_t heldBudget = wholeBlocks(image.width) * wholeBlocks(image.height);
    const std::uint64_t canvasRow = std::uint64_t {image.width} * 4;
    // Bytes without the filter byte, as the reader gets each row.
    const auto samples = [&](std::size_t pass, std::uint64_t rows) { return rows * (passes[pass].rowBytes - 1); };
    std::size_t heldPasses = 0;
    std::uint64_t held = 0;
    while (heldPasses < passes.size() && held + samples(heldPasses, passes[heldPasses].rows) <= heldBudget) {
        held += samples(heldPasses, passes[heldPasses].rows);
        ++heldPasses;
    }
    std::uint64_t heldArrived = 0;
    std::uint64_t arrived = 0;
    // The canvas rows above this one are the ones placed into.
    std::uint64_t placedDown = 0;
    for (std::size_t p = 0; p < delivered.size(); ++p) {
        arrived += samples(p, delivered[p].rows);
        if (p < heldPasses) {
            heldArrived += samples(p, delivered[p].rows);
        } else if (delivered[p].rows != 0) {
            placedDown = std::max(placedDown, adam7[p].row + delivered[p].rows * adam7[p].rowStep);
        }
    }
    if (placedDown != 0 && 4 * arrived >= canvasRow * image.height + held) {
        for (std::size_t p = 0; p < heldPasses; ++p) {
            if (delivered[p].rows != 0) {
                placedDown = std::max(placedDown, adam7[p].row + (delivered[p].rows - 1) * adam7[p].rowStep + 1);
            }
        }
    }
    return heldArrived + std::min<std::uint64_t>(placedDown, image.height) * canvasRow;
}

// What libpng's and the program's own code may add to a short interlaced
// file's cost. Under an emulator the peak counted is the emulator's, and its
// translations of the code that only interlaced reading runs come on top: on
// riscv64, 2.2 MiB in all after the first pass of an 8-bit grey image.
#ifdef VELLIR_PEAK_INCLUDES_AN_EMULATOR
constexpr long ownCostKiB = 4 * 1024;
#else
constexpr long ownCostKiB = 2 * 1024;
#endif

// Each of an interlaced file's passes costs what it holds: the run spends,
// beyond what a run that reads no row spends, at most four times what the same
// bytes of rows cost without interlacing, and ownCostKiB. Spread over whole
// rows of the image as they arrive, the rows of the early passes would cost up
// to 32 times as much for 8-bit grey. Four times leaves room for a fault that
// doubles what the reader holds, so the run is also held to what the reader
// must hold at the cut (heldByTheReader), and ownCostKiB.
void expectCostsWhatItsRowsHold(const ShortImage& image, std::span<const Cut> cuts)
{
    const char* const notEnoughImageData = "Error: loadPNG: Not enough image data\n";
    const auto peakOf = [&](const Bytes& file) {
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", file);
        const ProcessResult result = runProcess(VELLIR_COMPOSE, {}, {dir.path(), {}});
        expectReport(result, notEnoughImageData);
        return result.peakMemoryKiB;
    };
    const long basePeak = peakOf(pngFile({headerOf(image, true), tinyImageData(), end()}));
    for (const Cut& cut : cuts) {
        const std::vector<RowRun> runs = rowsUpTo(image, cut);
        const Bytes file = pngFile({headerOf(image, true), zeroRows(runs), end()});
        SCOPED_TRACE(nameOf(cut) + ", " + std::to_string(bytesOf(runs)) + " bytes of rows in "
                     + std::to_string(file.size()) + " bytes");
        const long peak = peakOf(file);
        const long plainPeak = peakOf(plainFileHolding(image, runs));
        // Wine keeps no memory counters of a finished process, or of some
        // only; there the lines are checked alone, since the three runs
        // compared must all be counted.
        if (memoryIsTheProgramsOwn && peak != 0 && plainPeak != 0 && basePeak != 0) {
            EXPECT_LE(peak - basePeak, 4 * std::max(plainPeak - basePeak, 0L) + ownCostKiB)
                << "peak " << peak << " KiB, without interlacing " << plainPeak << " KiB, reading no row " << basePeak
                << " KiB";
            const auto heldKiB = static_cast<long>(heldByTheReader(image, runs) / 1024);
            EXPECT_LE(peak - basePeak, heldKiB + ownCostKiB) << "peak " << peak << " KiB, reading no row " << basePeak
                                                             << " KiB, where the reader holds " << heldKiB << " KiB";
        }
    }
}

class ShortInterlacedFile : public ::testing::TestWithParam<ShortImage> { };

TEST_P(ShortInterlacedFile, CostsWhatItsPassesHoldAsWithoutInterlacing)
{
    using enum Cut::OfTheNext;
    const Cut cuts[] = {{1, nothing}, {2, nothing}, {3, nothing}, {4, nothing}, {5, nothing},
                        {6, nothing}, {0, half},    {5, half},    {6, half}};
    expectCostsWhatItsRowsHold(GetParam(), cuts);
}

// Wide and narrow, even and odd sizes, and each way the reader holds passes:
// every pass (1- and 8-bit grey), all but the last (8-bit grey and alpha), all
// but the last two (8-bit colour), the first four (16-bit colour); and 8-bit
// RGBA, whose held rows are placed whole a quarter into pass 6.
const ShortImage shortImages[] = {
    {"Grey1_8192x8192", 8192, 8192, 1, pngGrey, 1},   {"Grey8_6000x4000", 6000, 4000, 8, pngGrey, 8},
    {"Grey8_200x100000", 200, 100000, 8, pngGrey, 8}, {"GreyAlpha8_5003x3001", 5003, 3001, 8, pngGreyAlpha, 16},
    {"Rgb8_6001x4001", 6001, 4001, 8, pngRgb, 24},    {"Rgba16_3000x5001", 3000, 5001, 16, pngRgba, 64},
    {"Rgba8_3000x2000", 3000, 2000, 8, pngRgba, 32},
};

INSTANTIATE_TEST_SUITE_P(Images, ShortInterlacedFile, ::testing::ValuesIn(shortImages),
                         [](const auto& test) { return test.param.name; });

// Every colour type and depth, at widths whose rows span from a few bytes of a
// page to a few pages, on both sides of the page boundaries that rows of
// 4-byte pixels cross, cut after the first row of each pass: once the passes
// that are placed as they arrive begin, the held ones must go no further into
// the image's pixels than the rows have reached. Each image has about the same
// pixels, enough that touching every page of them shows against the rows that
// reached them, and no more than a hundred thousand rows.
std::vector<ShortImage> imagesOfEveryFormat()
{
    struct Format {
        const char* name;
        int bitDepth;
        int colourType;
        unsigned bitsPerPixel;
    };
    const Format formats[] = {
        {"Grey1", 1, pngGrey, 1},
        {"Grey2", 2, pngGrey, 2},
        {"Grey4", 4, pngGrey, 4},
        {"Grey8", 8, pngGrey, 8},
        {"Grey16", 16, pngGrey, 16},
        {"Palette1", 1, pngPalette, 1},
        {"Palette2", 2, pngPalette, 2},
        {"Palette4", 4, pngPalette, 4},
        {"Palette8", 8, pngPalette, 8},
        {"GreyAlpha8", 8, pngGreyAlpha, 16},
        {"GreyAlpha16", 16, pngGreyAlpha, 32},
        {"Rgb8", 8, pngRgb, 24},
        {"Rgb16", 16, pngRgb, 48},
        {"Rgba8", 8, pngRgba, 32},
        {"Rgba16", 16, pngRgba, 64},
    };
    const std::uint32_t widths[]
        = {1, 5, 64, 333, 1000, 1023, 1024, 1025, 1500, 2047, 2048, 2049, 2800, 3071, 3072, 3500};
    constexpr std::uint32_t pixels = 4'000'000;
    constexpr std::uint32_t mostRows = 100'000;
    std::vector<ShortImage> images;
    for (const Format& format : formats) {
        for (const std::uint32_t width : widths) {
            const std::uint32_t height = std::min(pixels / width, mostRows);
            images.push_back({std::string(format.name) + "_" + std::to_string(width) + "x" + std::to_string(height),
                              width, height, format.bitDepth, format.colourType, format.bitsPerPixel});
        }
    }
    return images;
}

class ShortInterlacedFileOfEveryFormat : public ::testing::TestWithParam<ShortImage> { };

TEST_P(ShortInterlacedFileOfEveryFormat, CostsWhatItsRowsHoldAfterEachFirstRow)
{
    using enum Cut::OfTheNext;
    const Cut cuts[] = {{1, firstRow}, {2, firstRow}, {3, firstRow}, {4, firstRow}, {5, firstRow}, {6, firstRow}};
    expectCostsWhatItsRowsHold(GetParam(), cuts);
}

INSTANTIATE_TEST_SUITE_P(Images, ShortInterlacedFileOfEveryFormat, ::testing::ValuesIn(imagesOfEveryFormat()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace vellir::testing
