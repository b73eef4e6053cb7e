// The writer's output, decoded by libpng directly, and its failures.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "libpng/png_reader.h"
#include "libpng/png_writer.h"
#include "png_test_support.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

// A canvas whose pixels' memory bytes are `bytes`, four per pixel, row-major.
std::unique_ptr<Canvas> canvasOfBytes(std::uint32_t width, std::uint32_t height, const Bytes& bytes)
{
    // Rows are copied one at a time through pixelPtr, so nothing here depends on how the canvas
    // spaces them. `bytes` must hold width * height * 4 bytes, or memcpy reads past its end; with
    // width 5, row 2 starts at byte 40.
    auto canvas = std::make_unique<Canvas>(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(canvas->pixelPtr(0, static_cast<std::int32_t>(y)), bytes.data() + std::size_t {width} * 4 * y,
                    std::size_t {width} * 4);
    }
    return canvas;
}

std::unique_ptr<Canvas> randomCanvas(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    // Depth 8 keeps each 16-bit sample within 0 to 255, so narrowing it to a byte loses nothing;
    // alpha is random too.
    const std::vector<std::uint16_t> samples = randomSamples(std::size_t {width} * height * 4, 8, seed);
    return canvasOfBytes(width, height, Bytes(samples.begin(), samples.end()));
}

Bytes encode(const Canvas& canvas)
{
    MemoryStream stream;
    savePNG(stream, canvas);
    return stream.written();
}

TEST(PngWriter, OnePixelKeepsItsBytesAsSamples)
{
    // Four different values make a swapped channel show: 0x10, 0x20, 0x30, 0x40 must come back as
    // 16, 32, 48, 64 in that order.
    const auto canvas = canvasOfBytes(1, 1, {0x10, 0x20, 0x30, 0x40});
    const DecodedPng decoded = decodePng(encode(*canvas));
    EXPECT_EQ(decoded.width, 1U);
    EXPECT_EQ(decoded.height, 1U);
    EXPECT_EQ(decoded.colourType, pngRgba);
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_FALSE(decoded.interlaced);
    EXPECT_EQ(describe(decoded.pixel(0, 0)), describe({16, 32, 48, 64}));
}

// Nothing is premultiplied, and opaque images still carry their alpha.
TEST(PngWriter, AlphaIsWrittenAsItIs)
{
    // The first pixel has colour 1, 2, 3 under alpha 0; premultiplying would turn it into 0, 0, 0
    // and fail the comparison.
    const Bytes bytes = {1, 2, 3, 0, 255, 255, 255, 0, 0, 0, 0, 0, 200, 100, 50, 255};
    const DecodedPng transparent = decodePng(encode(*canvasOfBytes(4, 1, bytes)));
    EXPECT_EQ(transparent.rgba, bytes);

    // A new canvas is expected to be opaque white, every byte 255, the case in which an alpha
    // channel could be dropped without changing the picture.
    const Canvas white(3, 2);
    const DecodedPng opaque = decodePng(encode(white));
    EXPECT_EQ(opaque.colourType, pngRgba);
    EXPECT_EQ(opaque.rgba, Bytes(3 * 2 * 4, 255));
}

// Only the header, the image data and the end: no palette, text, gamma or
// other chunk, and nothing after IEND.
TEST(PngWriter, WritesOnlyTheEssentialChunks)
{
    const Bytes file = encode(*randomCanvas(20, 10, 3));
    const std::vector<PngChunk> chunks = listChunks(file);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), pngSignature());
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks.back().end(), file.size());
    // A set folds repeated IDAT chunks into one entry, so the image data may be split into
    // several.
    std::set<std::string> types;
    for (const PngChunk& chunk : chunks) {
        types.insert(chunk.type);
    }
    EXPECT_EQ(types, (std::set<std::string> {"IHDR", "IDAT", "IEND"}));
}

// The canvas is compared with libpng's decode first, then the reader with that same decode, so a
// mistake shared by writer and reader cannot cancel out.
TEST(PngWriter, RoundTripsRandomCanvases)
{
    struct Size {
        std::uint32_t width;
        std::uint32_t height;
    };
    for (const Size size : {Size {1, 1}, Size {7, 5}, Size {64, 33}, Size {300, 2}, Size {2, 300}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto canvas = randomCanvas(size.width, size.height, size.width * 7 + size.height);
        const Bytes file = encode(*canvas);
        const DecodedPng decoded = decodePng(file);
        EXPECT_TRUE(samePixels(*canvas, decoded));

        MemoryStream stream(file);
        EXPECT_TRUE(samePixels(*loadPNG(stream), decoded)) << "the reader disagrees with libpng";
    }
}

// The stream takes only `limit` bytes: the save fails with the stream's
// error, the stream holds exactly the bytes it took, and libpng's structures
// and the row copy are released (the sanitizer build checks for leaks).
TEST(PngWriter, ShortWriteIsAWriteError)
{
    const auto canvas = randomCanvas(120, 40, 11);
    const Bytes full = encode(*canvas);
    const PngChunk firstIdat = findChunk(full, "IDAT");
    const PngChunk lastIdat = findLastChunk(full, "IDAT");
    // With a single IDAT both names would mean the same chunk, and no limit below would fall in a
    // later one. The 120 * 40 * 4 = 19200 random bytes hardly compress, which keeps the data long.
    ASSERT_NE(firstIdat.offset, lastIdat.offset) << "the image should span several IDAT chunks";

    // The limits stop the save before the first byte, inside and just after the 8-byte signature,
    // within IHDR, before and inside the image data, before IEND, and one byte short of the end.
    for (const std::size_t limit :
         {std::size_t {0}, std::size_t {1}, std::size_t {8}, std::size_t {20}, firstIdat.offset,
          firstIdat.dataOffset() + 100, lastIdat.dataOffset() + 1, lastIdat.end(), full.size() - 1}) {
        SCOPED_TRACE("limit " + std::to_string(limit) + " of " + std::to_string(full.size()));
        MemoryStream stream({}, limit);
        EXPECT_EQ(failureOf([&] { savePNG(stream, *canvas); }), "WriteError: unable to write to stream");
        // Comparing with a prefix of the earlier save relies on the same canvas encoding to the
        // same bytes each time.
        EXPECT_EQ(stream.written(), Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(limit)));
    }

    // A limit equal to the file's size is no failure, which fixes the boundary against the
    // full.size() - 1 case.
    MemoryStream exact({}, full.size());
    EXPECT_EQ(failureOf([&] { savePNG(exact, *canvas); }), "no error");
    EXPECT_EQ(exact.written(), full);
}

// libpng refuses widths beyond its default limit of a million.
TEST(PngWriter, LibpngRefusalBecomesAnException)
{
    const Canvas wide(1000001, 1);
    MemoryStream stream;
    const std::string failure = failureOf([&] { savePNG(stream, wide); });
    // The expected prefix is 20 characters long; what follows it is libpng's own text, checked
    // only for being there.
    EXPECT_EQ(failure.substr(0, 20), "Exception: savePNG: ") << failure;
    EXPECT_GT(failure.size(), 20U) << "libpng's text is missing";
}

TEST(PngWriterFileForm, ReplacesAnExistingFile)
{
    const ScratchDir dir;
    const std::filesystem::path path = dir / "out.png";
    // The old file is far longer than a PNG of 5 x 4 pixels, 80 bytes of samples, so a tail left
    // over from it would show.
    writeFileBytes(path, Bytes(50000, 0x5A));
    const auto canvas = randomCanvas(5, 4, 2);

    savePNG(path.string(), *canvas);
    EXPECT_EQ(readFileBytes(path), encode(*canvas));
}

// A side beyond libpng's limit is refused before the file is created or
// emptied; one at the limit is written.
TEST(PngWriterFileForm, CanvasBeyondLibpngsLimitLeavesTheFileAlone)
{
    const ScratchDir dir;
    const std::filesystem::path path = dir / "out.png";
    const Bytes previous(100, 0x5A);
    // One side at a time goes past the limit, so a check of the width alone or the height alone
    // would fail a round.
    for (const auto& [width, height] : {std::pair {maxSavedSide + 1, 1U}, std::pair {1U, maxSavedSide + 1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        writeFileBytes(path, previous);
        const Canvas canvas(width, height);
        EXPECT_EQ(failureOf([&] { savePNG(path.string(), canvas); }), "Exception: savePNG: Image too large.");
        EXPECT_EQ(readFileBytes(path), previous);
    }
    const Canvas widest(maxSavedSide, 1);
    savePNG(path.string(), widest);
    EXPECT_EQ(decodePng(readFileBytes(path)).width, maxSavedSide);
}

TEST(PngWriterFileForm, UncreatableFileIsACreateError)
{
    const ScratchDir dir;
    std::filesystem::create_directory(dir / "taken");
    const Canvas canvas(2, 2);
    // The first path lacks its parent directory and the second is itself a directory, so neither
    // can be opened for writing.
    for (const std::filesystem::path& path : {dir / "missing" / "out.png", dir / "taken"}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(failureOf([&] { savePNG(path.string(), canvas); }),
                  "CreateError: unable to create file '" + path.string() + "'");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace vellir::testing
