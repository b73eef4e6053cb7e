#pragma once

// Test-only PNG tools built on libpng itself: they make PNG files from chosen
// sample values and decode files independently of the code under test, and
// they take files apart into chunks so tests can damage or cut them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "support/rgba.h"

namespace vellir::testing {

// PNG colour type numbers, as the file header spells them.
inline constexpr int pngGrey = 0;
inline constexpr int pngRgb = 2;
inline constexpr int pngPalette = 3;
inline constexpr int pngGreyAlpha = 4;
inline constexpr int pngRgba = 6;

// Samples per pixel of a colour type.
int samplesPerPixel(int colourType);

// What to write: `samples` holds width × height × samplesPerPixel values in
// row-major order, each below 2^bitDepth (for palette images: the indices).
struct PngImage {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colourType = pngRgba;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;
    std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue per entry
    // Transparency chunk: per-entry alpha for palette images ...
    std::vector<std::uint8_t> paletteAlpha;
    // ... or the transparent grey (first value) or red, green, blue.
    std::optional<std::array<std::uint16_t, 3>> transparentColour;
};

// Encodes `picture` with libpng; std::runtime_error when libpng refuses it.
Bytes encodePng(const PngImage& picture);

// A file decoded by the oracle: header values as stored, and the pixels as
// red, green, blue, alpha bytes, row-major. Sub-8-bit grey is scaled up,
// 16-bit samples keep their high byte, colour without alpha gets alpha 255,
// and any transparency chunk is dropped unread.
struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 0;
    int bitDepth = 0;
    bool interlaced = false;
    Bytes rgba;

    Rgba pixel(std::uint32_t x, std::uint32_t y) const;
};

// Decodes a whole PNG file held in memory; std::runtime_error with libpng's
// text when libpng rejects it.
DecodedPng decodePng(std::span<const std::uint8_t> file);

// Chunk-level surgery.
struct PngChunk {
    std::size_t offset = 0;  // of the chunk's length field
    std::uint32_t length = 0;
    std::string type;

    std::size_t dataOffset() const { return offset + 8; }
    std::size_t crcOffset() const { return dataOffset() + length; }
    std::size_t end() const { return crcOffset() + 4; }
};

// The chunks after the signature, in file order, as far as they are complete.
std::vector<PngChunk> listChunks(std::span<const std::uint8_t> file);
// The first chunk of `type`; throws std::runtime_error when there is none.
PngChunk findChunk(std::span<const std::uint8_t> file, std::string_view type);
// The last chunk of `type`; throws std::runtime_error when there is none.
PngChunk findLastChunk(std::span<const std::uint8_t> file, std::string_view type);
// Recomputes the stored CRC of `chunk` from its type and data.
void fixChunkCrc(Bytes& file, const PngChunk& chunk);

Bytes pngSignature();
// A complete chunk: length, type, data and CRC.
Bytes makeChunk(std::string_view type, std::span<const std::uint8_t> data);
// The 13 data bytes of an IHDR chunk.
Bytes ihdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, bool interlaced);

}  // namespace vellir::testing
