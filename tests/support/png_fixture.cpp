/*
 * Builds PNG files from raw samples and decodes files to RGBA8 through libpng, and lists, patches
 * and assembles chunks by hand. libpng leaves a failing call by longjmp, so the encoding and
 * decoding steps run in small functions that set a recovery point and return false; their callers
 * then destroy the libpng structures and throw with the recorded text. Encoding packs the rows
 * first and passes them on as pointers; decoding reads the header, sizes the buffer from it and
 * then reads the rows. The chunk functions work without libpng, on the offsets that one walk over
 * the file yields.
 */
#include "support/png_fixture.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vellir::testing {

namespace {

// libpng reports errors by longjmp; the message is kept here until the
// function that set the recovery point turns it into an exception.
struct ErrorText {
    std::array<char, 256> text {};
};

extern "C" void recordPngError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<ErrorText*>(png_get_error_ptr(png));
    // Copies at most 255 characters into a zero-filled array of 256, so the text stays terminated
    // however long the message is.
    std::strncpy(sink->text.data(), message, sink->text.size() - 1);
    // An error handler must not return to libpng; the jump lands in the setjmp of the recovery
    // function that is running.
    png_longjmp(png, 1);
}

extern "C" void ignorePngWarning(png_structp, png_const_charp)
{
}

[[noreturn]] void failWith(const char* what, const ErrorText& error)
{
    throw std::runtime_error(std::string(what) + ": " + error.text.data());
}

// ---- encoding ----

// Everything the encoding step needs, prepared as plain pointers so that the
// function holding the recovery point owns no C++ object.
struct EncodeJob {
    const PngImage* picture = nullptr;
    // One pointer per row, into buffers that encodePng owns and keeps alive while the job is used.
    png_bytepp rows = nullptr;
    const png_color* palette = nullptr;
    int paletteSize = 0;
    const png_byte* paletteAlpha = nullptr;
    int paletteAlphaSize = 0;
    const png_color_16* transparentColour = nullptr;
};

extern "C" void appendPngBytes(png_structp png, png_bytep data, size_t length)
{
    // libpng delivers the file in pieces; each goes to the end of the vector that encodePng
    // registered as the io pointer.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed to libpng because a null flush function would select its default, which takes the io
// pointer for a FILE.
extern "C" void flushNothing(png_structp)
{
}

bool encodeUnderRecovery(png_structp png, png_infop info, const EncodeJob& job)
{
    // setjmp gives 0 on the direct call and a nonzero value when recordPngError jumps back; the
    // structures are then still the caller's to destroy.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const PngImage& picture = *job.picture;
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (job.paletteSize > 0) {
        png_set_PLTE(png, info, job.palette, job.paletteSize);
    }
    // One call serves both kinds of transparency; the kind not in use goes in as a count of 0 or a
    // null colour.
    if (job.paletteAlphaSize > 0 || job.transparentColour != nullptr) {
        png_set_tRNS(png, info, job.paletteAlpha, job.paletteAlphaSize, job.transparentColour);
    }
    // Tests write indices beyond the palette on purpose.
    png_set_check_for_invalid_index(png, 0);
    png_write_info(png, info);
    // Takes all rows at once and, for an interlaced picture, makes the Adam7 passes itself.
    png_write_image(png, job.rows);
    png_write_end(png, nullptr);
    return true;
}

// One row of samples packed at the picture's bit depth: sub-byte samples from
// the most significant bits down, 16-bit samples big-endian.
void packRow(const PngImage& picture, std::uint32_t y, Bytes& row)
{
    const std::size_t perRow
        = std::size_t {picture.width} * static_cast<std::size_t>(samplesPerPixel(picture.colourType));
    const std::uint16_t* samples = picture.samples.data() + perRow * y;
    // Sub-byte samples are ORed in below, so the row must start at zero; this also keeps the
    // unused bits of the last byte zero.
    std::fill(row.begin(), row.end(), std::uint8_t {0});
    const auto depth = static_cast<unsigned>(picture.bitDepth);
    for (std::size_t i = 0; i < perRow; ++i) {
        if (depth == 16) {
            row[2 * i] = static_cast<std::uint8_t>(samples[i] >> 8);
            row[2 * i + 1] = static_cast<std::uint8_t>(samples[i] & 0xFF);
        } else {
            const std::size_t bit = i * depth;
            // At depth 2, sample 5 starts at bit 10: it goes into byte 1, shifted left by 8 - 2 -
            // 2 = 4. A sample of 2^depth or more would spill into its left neighbour's bits.
            const unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
            row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (samples[i] << shift));
        }
    }
}

// ---- decoding ----

struct ByteSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

extern "C" void takePngBytes(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return, so the copy runs only when enough bytes are left.
    if (source->size - source->position < length) {
        png_error(png, "oracle: the file ends early");
    }
    std::memcpy(data, source->data + source->position, length);
    source->position += length;
}

// The header values as the file stores them, except rowBytes, which is the size of a row after the
// transformations.
struct DecodeHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    size_t rowBytes = 0;
};

// Reads up to the image data and requests the transformations that bring each colour type to 8-bit
// RGBA. Must succeed before readImageUnderRecovery runs, since the row buffers are sized from its
// result.
bool readHeaderUnderRecovery(png_structp png, png_infop info, DecodeHeader& header)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    // Drop the transparency chunk unread: with it gone, no expansion below can
    // turn it into alpha.
    static const png_byte transparencyChunk[] = {'t', 'R', 'N', 'S', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, transparencyChunk, 1);
    png_read_info(png, info);
    // Taken before png_read_update_info, which changes the info structure to describe the
    // transformed rows.
    png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colourType, &header.interlace,
                 nullptr, nullptr);
    if (header.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    // Scales to the full range: a 2-bit sample of 1 becomes 85, a third of 255.
    if (header.colourType == PNG_COLOR_TYPE_GRAY && header.bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (header.colourType == PNG_COLOR_TYPE_GRAY || header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (header.bitDepth == 16) {
        png_set_strip_16(png);
    }
    // Has to precede png_read_update_info; png_read_image then runs the Adam7 passes and delivers
    // complete rows.
    png_set_interlace_handling(png);
    // The alpha mask is 4: colour types 0, 2 and 3 lack it and get a fourth byte, while 4 and 6
    // bring their own alpha.
    if ((header.colourType & PNG_COLOR_MASK_ALPHA) == 0) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    header.rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readImageUnderRecovery(png_structp png, png_infop info, png_bytepp rows)
{
    // The recovery point of readHeaderUnderRecovery ended with that function's return, so a new
    // one is needed before libpng is called again.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_image(png, rows);
    // Reads on to the IEND chunk, so a file cut after its last row is still refused.
    png_read_end(png, info);
    return true;
}

std::uint32_t readBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // Four bytes must exist at the offset, which listChunks checks first; 0, 0, 1, 2 give 258.
    return std::uint32_t {bytes[offset]} << 24 | std::uint32_t {bytes[offset + 1]} << 16
        | std::uint32_t {bytes[offset + 2]} << 8 | std::uint32_t {bytes[offset + 3]};
}

void appendBigEndian32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t chunkCrc(std::span<const std::uint8_t> typeAndData)
{
    // The CRC-32 of zlib and PNG: reflected polynomial 0xEDB88320.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : typeAndData) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return crc ^ 0xFFFFFFFF;
}

}  // namespace

int samplesPerPixel(int colourType)
{
    switch (colourType) {
    case pngRgb: return 3;
    case pngGreyAlpha: return 2;
    case pngRgba: return 4;
    // Grey has one sample and a palette pixel one index; a number that PNG does not define lands
    // here too.
    default: return 1;
    }
}

Bytes encodePng(const PngImage& picture)
{
    const std::size_t perPixel = static_cast<std::size_t>(samplesPerPixel(picture.colourType));
    // packRow relies on this count and checks nothing itself; a 3 × 2 RGB picture needs 18
    // samples.
    if (picture.samples.size() != std::size_t {picture.width} * picture.height * perPixel) {
        throw std::invalid_argument("encodePng: sample count does not match the image size");
    }
    // Rounded up to whole bytes: 10 grey pixels at depth 1 take (10 + 7) / 8 = 2 bytes.
    const std::size_t rowBytes
        = (std::size_t {picture.width} * perPixel * static_cast<std::size_t>(picture.bitDepth) + 7) / 8;
    std::vector<Bytes> rows(picture.height, Bytes(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        packRow(picture, y, rows[y]);
        // The outer vector has its final size already, so these pointers stay valid until the file
        // is written.
        rowPointers.push_back(rows[y].data());
    }
    std::vector<png_color> palette;
    for (const auto& entry : picture.palette) {
        palette.push_back(png_color {entry[0], entry[1], entry[2]});
    }
    png_color_16 transparent {};
    if (picture.transparentColour) {
        const auto& colour = *picture.transparentColour;
        // The first value serves as both grey and red; libpng uses the fields that suit the
        // picture's colour type.
        transparent.gray = colour[0];
        transparent.red = colour[0];
        transparent.green = colour[1];
        transparent.blue = colour[2];
    }

    EncodeJob job;
    job.picture = &picture;
    job.rows = rowPointers.data();
    job.palette = palette.data();
    job.paletteSize = static_cast<int>(palette.size());
    job.paletteAlpha = picture.paletteAlpha.data();
    job.paletteAlphaSize = static_cast<int>(picture.paletteAlpha.size());
    job.transparentColour = picture.transparentColour ? &transparent : nullptr;

    Bytes out;
    ErrorText error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, recordPngError, ignorePngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Covers the failure of either creation; destroying a null structure does nothing.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("encodePng: cannot create libpng structures");
    }
    png_set_write_fn(png, &out, appendPngBytes, flushNothing);
    const bool written = encodeUnderRecovery(png, info, job);
    // Comes before the throw so that both outcomes free the structures; the message survives
    // because it lives in `error`.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        failWith("encodePng", error);
    }
    return out;
}

Rgba DecodedPng::pixel(std::uint32_t x, std::uint32_t y) const
{
    // At width 10, pixel (3, 2) starts at byte (20 + 3) * 4 = 92. x must stay below the width, or
    // the result comes from a later row; beyond the buffer, at() throws.
    const std::size_t at = (std::size_t {width} * y + x) * 4;
    return {rgba.at(at), rgba.at(at + 1), rgba.at(at + 2), rgba.at(at + 3)};
}

DecodedPng decodePng(std::span<const std::uint8_t> file)
{
    ByteSource source {file.data(), file.size(), 0};
    ErrorText error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, recordPngError, ignorePngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("decodePng: cannot create libpng structures");
    }
    png_set_read_fn(png, &source, takePngBytes);

    DecodeHeader header;
    bool ok = readHeaderUnderRecovery(png, info, header);
    DecodedPng decoded;
    std::vector<png_bytep> rows;
    // The row pointers and pixel() count on four bytes per pixel, so another layout is refused,
    // with a text that failWith reports like one of libpng's.
    if (ok && header.rowBytes != std::size_t {header.width} * 4) {
        std::strncpy(error.text.data(), "oracle: rows are not RGBA8 after the transformations", error.text.size() - 1);
        ok = false;
    }
    if (ok) {
        decoded.width = header.width;
        decoded.height = header.height;
        decoded.colourType = header.colourType;
        decoded.bitDepth = header.bitDepth;
        decoded.interlaced = header.interlace != PNG_INTERLACE_NONE;
        // Sized once, before the row pointers are taken; a later resize could move the bytes away
        // from them.
        decoded.rgba.resize(header.rowBytes * header.height);
        for (png_uint_32 y = 0; y < header.height; ++y) {
            rows.push_back(decoded.rgba.data() + header.rowBytes * y);
        }
        ok = readImageUnderRecovery(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        failWith("decodePng", error);
    }
    return decoded;
}

std::vector<PngChunk> listChunks(std::span<const std::uint8_t> file)
{
    std::vector<PngChunk> chunks;
    // Steps over the eight signature bytes without looking at them, so a damaged signature does
    // not matter here.
    std::size_t offset = 8;
    // A chunk takes at least 12 bytes: length, type and CRC around empty data.
    while (offset + 12 <= file.size()) {
        PngChunk chunk;
        chunk.offset = offset;
        chunk.length = readBigEndian32(file, offset);
        chunk.type.assign(file.begin() + static_cast<std::ptrdiff_t>(offset + 4),
                          file.begin() + static_cast<std::ptrdiff_t>(offset + 8));
        // A chunk that runs past the end of the file is left out and ends the list.
        if (chunk.end() > file.size()) {
            break;
        }
        chunks.push_back(chunk);
        offset = chunk.end();
    }
    return chunks;
}

PngChunk findChunk(std::span<const std::uint8_t> file, std::string_view type)
{
    for (const PngChunk& chunk : listChunks(file)) {
        if (chunk.type == type) {
            return chunk;
        }
    }
    throw std::runtime_error("no " + std::string(type) + " chunk");
}

PngChunk findLastChunk(std::span<const std::uint8_t> file, std::string_view type)
{
    const std::vector<PngChunk> chunks = listChunks(file);
    // Searches backwards, so of several IDAT chunks the last one is found.
    const auto last = std::find_if(chunks.rbegin(), chunks.rend(), [&](const PngChunk& c) { return c.type == type; });
    if (last == chunks.rend()) {
        throw std::runtime_error("no " + std::string(type) + " chunk");
    }
    return *last;
}

void fixChunkCrc(Bytes& file, const PngChunk& chunk)
{
    // Covers type and data but not the length field: for an IHDR chunk at offset 8, 17 bytes from
    // offset 12, with the result stored at 29. The chunk's place and length must still match the
    // file.
    const std::uint32_t crc = chunkCrc(std::span(file).subspan(chunk.offset + 4, std::size_t {chunk.length} + 4));
    for (std::size_t i = 0; i < 4; ++i) {
        file[chunk.crcOffset() + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
}

Bytes pngSignature()
{
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

Bytes makeChunk(std::string_view type, std::span<const std::uint8_t> data)
{
    Bytes chunk;
    appendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // Skips the four length bytes, which the CRC does not cover.
    appendBigEndian32(chunk, chunkCrc(std::span(chunk).subspan(4)));
    return chunk;
}

Bytes ihdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, bool interlaced)
{
    Bytes data;
    appendBigEndian32(data, width);
    appendBigEndian32(data, height);
    // Nothing is checked: a bit depth or colour type that PNG does not allow goes in as its low
    // byte.
    data.push_back(static_cast<std::uint8_t>(bitDepth));
    data.push_back(static_cast<std::uint8_t>(colourType));
    data.push_back(0);  // compression: deflate
    data.push_back(0);  // filtering: adaptive
    data.push_back(interlaced ? 1 : 0);
    return data;
}

}  // namespace vellir::testing
