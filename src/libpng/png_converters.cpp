/*
 * Turns libpng's raw row samples into canvas pixels, with one template per colour type and one
 * instantiation per bit depth. converterFor picks the instantiation from the header's two numbers,
 * and the function it returns then handles row after row with the depth fixed at compile time. The
 * converters share one signature, so those that need no palette leave that parameter unnamed.
 */
#include "libpng/png_converters.h"

#include <cstddef>

#include "main/checks.h"

namespace vellir {

namespace {

// Sample `index` of a row, reduced to 8 bits for 16-bit samples.
template <unsigned BitDepth>
std::uint8_t sampleAt(const png_byte* row, std::size_t index)
{
    if constexpr (BitDepth == 8) {
        return row[index];
    } else if constexpr (BitDepth == 16) {
        // PNG stores the high byte of a 16-bit sample first, so 0x12 0x34 gives 0x12.
        return row[2 * index];
    } else {
        // Depths 1, 2 and 4 divide 8, so a sample never straddles two bytes. At depth 2, index 5
        // starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, then masked with 3.
        const std::size_t bit = index * BitDepth;
        const unsigned shift = 8 - BitDepth - static_cast<unsigned>(bit % 8);
        return static_cast<std::uint8_t>((row[bit / 8] >> shift) & ((1U << BitDepth) - 1));
    }
}

// Scaling is kept out of sampleAt because palette indices must stay as they are stored.
template <unsigned BitDepth>
std::uint8_t greyAt(const png_byte* row, std::size_t index)
{
    const std::uint8_t level = sampleAt<BitDepth>(row, index);
    if constexpr (BitDepth < 8) {
        // The factor is a whole number at each depth (255, 85 or 17), so the largest sample lands
        // exactly on 255; a 4-bit 9 becomes 153.
        return static_cast<std::uint8_t>(level * (255 / ((1U << BitDepth) - 1)));
    } else {
        return level;
    }
}

template <unsigned BitDepth>
void expandGray(const png_byte* row, std::uint32_t count, Pixel* out, std::span<const Pixel>)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t grey = greyAt<BitDepth>(row, i);
        out[i] = packOpaquePixel(grey, grey, grey);
    }
}

template <unsigned BitDepth>
void expandGrayAlpha(const png_byte* row, std::uint32_t count, Pixel* out, std::span<const Pixel>)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t grey = sampleAt<BitDepth>(row, 2 * i);
        out[i] = packPixel(grey, grey, grey, sampleAt<BitDepth>(row, 2 * i + 1));
    }
}

template <unsigned BitDepth>
void expandRgb(const png_byte* row, std::uint32_t count, Pixel* out, std::span<const Pixel>)
{
    for (std::size_t i = 0; i < count; ++i) {
        // PNG stores red first while the packing functions take blue first, hence the offsets 2,
        // 1, 0.
        out[i] = packOpaquePixel(sampleAt<BitDepth>(row, 3 * i + 2), sampleAt<BitDepth>(row, 3 * i + 1),
                                 sampleAt<BitDepth>(row, 3 * i));
    }
}

template <unsigned BitDepth>
void expandRgba(const png_byte* row, std::uint32_t count, Pixel* out, std::span<const Pixel>)
{
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = packPixel(sampleAt<BitDepth>(row, 4 * i + 2), sampleAt<BitDepth>(row, 4 * i + 1),
                           sampleAt<BitDepth>(row, 4 * i), sampleAt<BitDepth>(row, 4 * i + 3));
    }
}

template <unsigned BitDepth>
void expandPalette(const png_byte* row, std::uint32_t count, Pixel* out, std::span<const Pixel> palette)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t index = sampleAt<BitDepth>(row, i);
        // A file can hold an index its palette lacks: with three entries, a 2-bit sample can still
        // be 3. The check must come before the lookup, since a span's subscript does not raise an
        // error itself.
        checkIndex(index, palette.size());
        out[i] = palette[index];
    }
}

}  // namespace

RowConverter converterFor(int colourType, int bitDepth)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        switch (bitDepth) {
        case 1: return expandGray<1>;
        case 2: return expandGray<2>;
        case 4: return expandGray<4>;
        case 8: return expandGray<8>;
        case 16: return expandGray<16>;
        }
        break;
    case PNG_COLOR_TYPE_PALETTE:
        switch (bitDepth) {
        case 1: return expandPalette<1>;
        case 2: return expandPalette<2>;
        case 4: return expandPalette<4>;
        case 8: return expandPalette<8>;
        }
        break;
    case PNG_COLOR_TYPE_RGB:
        switch (bitDepth) {
        case 8: return expandRgb<8>;
        case 16: return expandRgb<16>;
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        switch (bitDepth) {
        case 8: return expandGrayAlpha<8>;
        case 16: return expandGrayAlpha<16>;
        }
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        switch (bitDepth) {
        case 8: return expandRgba<8>;
        case 16: return expandRgba<16>;
        }
        break;
    }
    // Reached by an unlisted colour type and, through the breaks, by a listed one at a depth it
    // does not allow, such as a 16-bit palette. loadPNG tests for this null before it reads any
    // row.
    return nullptr;
}

}  // namespace vellir
