// Input that the reader must refuse, input that it must ignore, and where it
// stops reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "libpng/png_reader.h"
#include "main/failure.h"
#include "png_test_support.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

// An RGBA image of random pixels, big enough that libpng splits its
// compressed data over several IDAT chunks.
Bytes noisyImage(std::uint32_t width = 100, std::uint32_t height = 40)
{
    // Random samples barely compress, so the 100 x 40 default leaves about 16000 bytes of
    // compressed data, more than libpng puts in one IDAT chunk by default. The fixed seed 99 makes
    // each call with the same size build the same picture.
    PngImage picture;
    picture.width = width;
    picture.height = height;
    picture.samples = randomSamples(std::size_t {width} * height * 4, 8, 99);
    return encodePng(picture);
}

// `length` must not exceed the size of `bytes`: the end iterator is computed without a check.
Bytes prefix(const Bytes& bytes, std::size_t length)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A signature and a header, then only the start of an IDAT chunk: enough for
// libpng to finish reading the header and hand it over.
Bytes headerOnly(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType)
{
    // The eight bytes kept are the chunk's length field, which announces 16 bytes of data, and its
    // type. The file ends there, so a reader that asks for the data itself runs out of input.
    const Bytes idatStart = prefix(makeChunk("IDAT", Bytes(16, 0)), 8);
    return concat({pngSignature(), makeChunk("IHDR", ihdrData(width, height, bitDepth, colourType, false)), idatStart});
}

// Works on its own copy and keeps the size, so chunk offsets found in the original image stay
// valid in the result. Inverting a byte is sure to change it, whatever it held. The range must lie
// inside the file.
Bytes withFlippedBytes(Bytes file, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i) {
        file[i] = static_cast<std::uint8_t>(~file[i]);
    }
    return file;
}

// The stream is built inside the callable and the canvas is dropped, so just the outcome comes
// back as text: the kind of failure and its message, or "no error" if the load succeeds.
std::string loadFailure(const Bytes& file)
{
    return failureOf([&] {
        MemoryStream stream(file);
        loadPNG(stream);
    });
}

struct RefusedInput {
    // Also used for the trace; the seven short signatures share one name and are told apart by the
    // file size printed beside it.
    const char* name;
    Bytes file;
    std::string wanted;  // the whole failure, or its start when `prefixOnly`
    bool prefixOnly = false;
};

std::vector<RefusedInput> refusedInputs()
{
    const Bytes image = noisyImage();
    const PngChunk firstIdat = findChunk(image, "IDAT");

    // Skips the two bytes of zlib header, so the damage falls on the compressed data behind it.
    // The chunk's CRC is then recomputed, since otherwise the load would stop at the CRC and the
    // decompressor's own error would go untested.
    Bytes damagedIdat = withFlippedBytes(image, firstIdat.dataOffset() + 2, 8);
    fixChunkCrc(damagedIdat, firstIdat);
    Bytes damagedZlibHeader = withFlippedBytes(image, firstIdat.dataOffset(), 2);
    fixChunkCrc(damagedZlibHeader, firstIdat);
    const PngChunk ihdr = findChunk(image, "IHDR");
    // Here the data stays intact and the CRC is left unrepaired, the reverse of the two cases
    // above, so the message can be compared in full.
    const Bytes badIhdrCrc = withFlippedBytes(image, ihdr.crcOffset(), 1);
    const PngChunk lastIdat = findLastChunk(image, "IDAT");
    const Bytes badIdatCrc = withFlippedBytes(image, lastIdat.crcOffset(), 1);
    // The zlib stream ends with a checksum of the image bytes, just before the chunk's CRC.
    Bytes badAdler = withFlippedBytes(image, lastIdat.crcOffset() - 4, 4);
    fixChunkCrc(badAdler, lastIdat);

    const Bytes firstIdatChunk(image.begin() + static_cast<std::ptrdiff_t>(firstIdat.offset),
                               image.begin() + static_cast<std::ptrdiff_t>(firstIdat.end()));
    // Borrows a real IDAT chunk from the noisy image. Its contents don't fit a 2 x 2 picture, but
    // that doesn't matter: the header or the absent palette has to be refused before any row is
    // decoded.
    const Bytes paletteWithoutPlte
        = concat({pngSignature(), makeChunk("IHDR", ihdrData(2, 2, 8, pngPalette, false)), firstIdatChunk});
    const Bytes zeroWidth
        = concat({pngSignature(), makeChunk("IHDR", ihdrData(0, 2, 8, pngGrey, false)), firstIdatChunk});

    // The cuts at 33 bytes keep the signature (8) and the whole IHDR chunk (4 length, 4 type, 13
    // data, 4 CRC) and drop the start of the IDAT. The million-squared header appears both ways:
    // without the IDAT start the input runs out first, with it the size check answers. The pixel
    // limit itself is refused too: 32768 x 32768 is exactly 2^30.
    std::vector<RefusedInput> cases = {
        {"empty", {}, "Exception: Unable to read PNG header."},
        {"eight bytes of another format", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "Exception: File is not a PNG image."},
        {"signature with its last byte wrong", withFlippedBytes(image, 7, 1), "Exception: File is not a PNG image."},
        {"text", Bytes(200, 'x'), "Exception: File is not a PNG image."},
        {"signature only", pngSignature(), "ReadError: not enough data in stream"},
        {"cut inside IHDR", prefix(image, 8 + 10), "ReadError: not enough data in stream"},
        {"cut inside the first IDAT", prefix(image, firstIdat.dataOffset() + firstIdat.length / 2),
         "ReadError: not enough data in stream"},
        {"cut inside the last IDAT", prefix(image, lastIdat.dataOffset() + 3), "ReadError: not enough data in stream"},
        {"cut before the last IDAT's CRC", prefix(image, lastIdat.crcOffset()), "ReadError: not enough data in stream"},
        {"header and no image data", prefix(headerOnly(5, 5, 8, pngRgb), 33), "ReadError: not enough data in stream"},
        {"damaged compressed data", damagedIdat, "Exception: loadPNG: ", true},
        {"damaged zlib header", damagedZlibHeader, "Exception: loadPNG: ", true},
        {"bad IHDR checksum", badIhdrCrc, "Exception: loadPNG: IHDR: CRC error"},
        {"bad IDAT checksum", badIdatCrc, "Exception: loadPNG: IDAT: CRC error"},
        {"bad zlib checksum", badAdler, "Exception: loadPNG: ", true},
        {"palette image without a palette", paletteWithoutPlte, "Exception: loadPNG: ", true},
        {"zero width", zeroWidth, "Exception: loadPNG: ", true},
        {"undefined colour type", headerOnly(4, 4, 8, 5), "Exception: loadPNG: ", true},
        {"bit depth the colour type lacks", headerOnly(4, 4, 4, pngRgb), "Exception: loadPNG: ", true},
        // libpng reads on to the first IDAT before it hands the header over.
        {"a million squared and nothing after", prefix(headerOnly(1000000, 1000000, 8, pngRgba), 33),
         "ReadError: not enough data in stream"},
        {"a million squared", headerOnly(1000000, 1000000, 8, pngRgba), "Exception: loadPNG: Image too large."},
        {"one pixel beyond the canvas limit", headerOnly(65536, 16385, 1, pngGrey),
         "Exception: loadPNG: Image too large."},
        {"exactly 2^30 pixels", headerOnly(32768, 32768, 1, pngGrey), "Exception: loadPNG: Image too large."},
    };
    // Lengths 1 to 7 hold correct signature bytes, yet get the message of the empty file and not
    // that of a foreign format: too few bytes is reported before their content is judged.
    for (std::size_t length = 1; length < 8; ++length) {
        cases.push_back(
            {"a short start of a signature", prefix(image, length), "Exception: Unable to read PNG header."});
    }
    return cases;
}

TEST(PngReaderRefuses, BrokenInput)
{
    for (const RefusedInput& c : refusedInputs()) {
        SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.file.size()) + " bytes)");
        const std::string failure = loadFailure(c.file);
        if (c.prefixOnly) {
            EXPECT_EQ(failure.substr(0, c.wanted.size()), c.wanted) << failure;
            // The prefix comparison alone would also pass for a bare "loadPNG: " with nothing
            // after it.
            EXPECT_GT(failure.size(), c.wanted.size()) << "libpng's text is missing";
        } else {
            EXPECT_EQ(failure, c.wanted);
        }
    }
}

// Rows whose size times their count is beyond what memory counts in 32 bits,
// for a canvas within the limit: a 32-bit build refuses them by their header,
// and a 64-bit one, which could count them, goes on to ask the caller, who
// refuses the canvas here so that nothing is allocated.
TEST(PngReaderRefuses, RowsBeyondAThirtyTwoBitCount)
{
    // 32767 x 32767 is 1073676289 pixels, just under 2^30. At 8 bytes for a 16-bit RGBA pixel the
    // rows take 8589410312 bytes, beyond 2^32. The 16-bit depth matters: at 4 bytes a pixel the
    // total would be 4294705156, which still fits.
    const std::string failure = failureOf([] {
        MemoryStream stream(headerOnly(32767, 32767, 16, pngRgba));
        // The thrown type tells the two outcomes apart: OutOfMemory can be seen only if the reader
        // got as far as calling this function.
        loadPNG(stream, [](std::uint32_t, std::uint32_t) { throw vellir::OutOfMemory(); });
    });
    EXPECT_EQ(failure,
              sizeof(std::size_t) == 4 ? "Exception: loadPNG: Image too large." : "OutOfMemory: Out of memory");
}

// A usable row needs `index` at or above `paletteSize` yet below 2^bitDepth, so that the file can
// hold it: depth 4 with 2 entries can carry index 15.
struct PaletteOverrun {
    int bitDepth;
    std::size_t paletteSize;
    std::uint16_t index;
    bool interlaced;
};

// The bad index sits in the last pixel, after valid ones.
TEST(PngReaderRefuses, PaletteIndexBeyondPalette)
{
    // The source line is left open as digits, so edits to the converters don't break the test,
    // while the file that raises the error stays fixed.
    const std::regex wanted(R"(ArrayBoundsError: ArrayBoundsError src/libpng/png_converters\.cpp\(\d+\))");
    const PaletteOverrun cases[] = {
        {1, 1, 1, false},     {2, 3, 3, false},    {4, 5, 5, false},    {4, 2, 15, false},
        {8, 200, 200, false}, {8, 16, 255, false}, {8, 200, 200, true},
    };
    for (const PaletteOverrun& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.bitDepth) + ", " + std::to_string(c.paletteSize) + " entries, index "
                     + std::to_string(c.index) + (c.interlaced ? ", interlaced" : ""));
        PngImage picture;
        // Nine pixels a row put the last one in a partly filled byte at depths 1, 2 and 4; at
        // depth 1 it is alone in the row's second byte. In the interlaced case that pixel, at x 8
        // and y 2, belongs to Adam7's fifth pass, so the bad index turns up before the final pass.
        picture.width = 9;
        picture.height = 3;
        picture.colourType = pngPalette;
        picture.bitDepth = c.bitDepth;
        picture.interlaced = c.interlaced;
        picture.samples.assign(27, 0);
        picture.samples.back() = c.index;
        picture.palette.assign(c.paletteSize, {{1, 2, 3}});
        const std::string failure = loadFailure(encodePng(picture));
        EXPECT_TRUE(std::regex_match(failure, wanted)) << failure;
    }
}

struct TransparencyCase {
    const char* name;
    PngImage picture;
};

// Each image uses the colour or the entries that its transparency chunk
// marks, and still loads fully opaque, as if the chunk were not there.
TEST(PngReaderIgnores, TransparencyChunk)
{
    PngImage grey;
    grey.width = 3;
    grey.colourType = pngGrey;
    grey.samples = {0, 77, 255};
    // A grey image uses just the first of the three values.
    grey.transparentColour = {{77, 0, 0}};
    PngImage grey2 = grey;
    grey2.bitDepth = 2;
    grey2.samples = {0, 1, 3};
    // The colour is given at the file's own depth: level 1, not the 85 it becomes when scaled to 8
    // bits.
    grey2.transparentColour = {{1, 0, 0}};
    PngImage rgb;
    rgb.width = 2;
    rgb.colourType = pngRgb;
    rgb.samples = {10, 20, 30, 40, 50, 60};
    rgb.transparentColour = {{10, 20, 30}};
    PngImage palette;
    palette.width = 3;
    palette.colourType = pngPalette;
    palette.samples = {0, 1, 2};
    palette.palette = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}};
    // Two alphas for three entries: PNG lets the list be shorter than the palette, and entries
    // past its end count as opaque. The case thus mixes transparent, half transparent and unmarked
    // entries.
    palette.paletteAlpha = {0, 128};
    PngImage palette4 = palette;
    palette4.bitDepth = 4;
    palette4.interlaced = true;

    const TransparencyCase cases[] = {
        {"grey", grey},
        {"grey 2-bit", grey2},
        {"rgb", rgb},
        {"palette", palette},
        {"palette 4-bit interlaced", palette4},
    };
    for (const TransparencyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = encodePng(c.picture);
        // Without this check a fixture that dropped the chunk would let the case pass while
        // testing nothing.
        ASSERT_NO_THROW(findChunk(file, "tRNS")) << "the fixture wrote no transparency chunk";
        // The expected pixels come from a twin with the same samples and no transparency. Both
        // fields are cleared because a case sets one or the other.
        PngImage opaque = c.picture;
        opaque.paletteAlpha.clear();
        opaque.transparentColour.reset();

        MemoryStream stream(file);
        const std::unique_ptr<Canvas> canvas = loadPNG(stream);
        EXPECT_TRUE(samePixels(*canvas, decodePng(encodePng(opaque))));
        // Checks alpha directly, without relying on the decoded twin. Row 0 is the whole picture,
        // as these images keep the default height of 1.
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(canvas->width()); ++x) {
            EXPECT_EQ(bytesOf(canvas->getPixel(x, 0))[3], 255) << "alpha at x " << x;
        }
    }
}

struct TailCase {
    const char* name;
    Bytes file;
};

// Whatever follows the image data is never read: the reader stops with the
// last row, at the end of the last IDAT chunk at the latest.
TEST(PngReaderIgnores, EverythingAfterTheImageData)
{
    const Bytes image = noisyImage();
    const std::vector<PngChunk> chunks = listChunks(image);
    // With a single IDAT chunk, stopping after the first and stopping after the last would look
    // the same.
    ASSERT_GT(std::count_if(chunks.begin(), chunks.end(), [](const PngChunk& c) { return c.type == "IDAT"; }), 1)
        << "the image should span several IDAT chunks";
    const DecodedPng wanted = decodePng(image);
    const PngChunk lastIdat = findLastChunk(image, "IDAT");
    // Ends after the last IDAT's CRC, so the image data is complete and each tail below starts on
    // a chunk boundary.
    const Bytes imageData = prefix(image, lastIdat.end());

    Bytes badEndCrc = image;
    badEndCrc.back() = static_cast<std::uint8_t>(~badEndCrc.back());
    // The capital first letter of the type marks the chunk as critical, which a decoder that read
    // it could not skip.
    const Bytes unknownCritical = makeChunk("QXYZ", Bytes(5, 1));
    // A keyword, the zero byte that ends it, and the text: the chunk is well formed except for the
    // CRC spoiled next.
    Bytes badTextCrc = makeChunk("tEXt", Bytes {'a', 0, 'b'});
    badTextCrc.back() = static_cast<std::uint8_t>(~badTextCrc.back());

    const TailCase cases[] = {
        {"garbage after IEND", concat({image, Bytes(100, 0xEE)})},
        {"no IEND", imageData},
        {"IEND with a bad checksum", badEndCrc},
        {"garbage instead of the closing chunks", concat({imageData, Bytes(37, 0xA5)})},
        {"an unknown critical chunk after the data", concat({imageData, unknownCritical})},
        {"a text chunk with a bad checksum after the data", concat({imageData, badTextCrc})},
        {"a second IHDR after the data", concat({imageData, makeChunk("IHDR", ihdrData(1, 1, 8, pngGrey, false))})},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream(c.file);
        // Declared outside the callable so that the canvas outlives it for the comparison below.
        std::unique_ptr<Canvas> canvas;
        const std::string failure = failureOf([&] { canvas = loadPNG(stream); });
        // Has to stop the test on failure: the canvas would still be null and is dereferenced
        // next.
        ASSERT_EQ(failure, "no error");
        EXPECT_TRUE(samePixels(*canvas, wanted));
        // An upper bound and not an exact position, because the last row can be complete before
        // the chunk's final bytes are read.
        EXPECT_LE(stream.readPosition(), lastIdat.end());
    }
}

TEST(PngReaderFileForm, LoadsANamedFile)
{
    const ScratchDir dir;
    PngImage picture;
    picture.width = 3;
    picture.height = 2;
    picture.colourType = pngRgb;
    // 3 x 2 pixels of three samples each.
    picture.samples = randomSamples(18, 8, 5);
    const Bytes file = encodePng(picture);
    writeFileBytes(dir / "in.png", file);

    const std::unique_ptr<Canvas> canvas = loadPNG((dir / "in.png").string());
    EXPECT_TRUE(samePixels(*canvas, decodePng(file)));
}

TEST(PngReaderFileForm, MissingFileIsAnOpenError)
{
    const ScratchDir dir;
    // The scratch directory exists but nothing is written to it, so the file alone is missing. The
    // message must repeat the name just as it was passed.
    const std::string name = (dir / "absent.png").string();
    EXPECT_EQ(failureOf([&] { loadPNG(name); }), "OpenError: file '" + name + "' not found");
}

}  // namespace
}  // namespace vellir::testing
