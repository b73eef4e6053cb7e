#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vellir {

// One pixel: in memory its bytes are red, green, blue, alpha, in that order, on
// every machine. As a number that is 0xAABBGGRR on a little-endian machine and
// 0xRRGGBBAA on a big-endian one. Colour is straight, not premultiplied; alpha
// 255 is opaque. The PNG reader and writer rely on this byte order to move
// 8-bit RGBA samples without reordering them.
using Pixel = std::uint32_t;

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a pixel's bytes are placed for little- or big-endian machines only");

inline constexpr Pixel transparentBlack = 0;
inline constexpr Pixel opaqueWhite = 0xFFFFFFFF;

// Note the argument order: blue first, red third.
constexpr Pixel packPixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red, std::uint8_t alpha)
{
    if constexpr (std::endian::native == std::endian::little) {
        return Pixel {alpha} << 24 | Pixel {blue} << 16 | Pixel {green} << 8 | Pixel {red};
    } else {
        return Pixel {red} << 24 | Pixel {green} << 16 | Pixel {blue} << 8 | Pixel {alpha};
    }
}

constexpr Pixel packOpaquePixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    return packPixel(blue, green, red, 255);
}

// Checked on the bytes, not the number, so that they hold on either byte order.
static_assert(std::bit_cast<std::array<std::uint8_t, 4>>(packPixel(0x33, 0x22, 0x11, 0x44))
              == std::array<std::uint8_t, 4> {0x11, 0x22, 0x33, 0x44});
static_assert(std::bit_cast<std::array<std::uint8_t, 4>>(packOpaquePixel(0x33, 0x22, 0x11))
              == std::array<std::uint8_t, 4> {0x11, 0x22, 0x33, 0xFF});

// The pixel array of a canvas, owned by whoever holds it.
using PixelBuffer = std::unique_ptr<Pixel[]>;

// The most pixels a canvas holds: its array's size in bytes fits in an unsigned
// 32-bit count. A larger size is refused as out of memory.
inline constexpr std::uint64_t maxCanvasPixels = (std::uint64_t {1} << 30) - 1;

// Whether a width × height canvas stays within maxCanvasPixels, for sides of
// any size, so that a size can be refused before anything is made.
bool canvasFits(std::uint64_t width, std::uint64_t height);

// Raises OutOfMemory when a width × height canvas does not fit.
void checkCanvasSize(std::uint64_t width, std::uint64_t height);

// Allocates `count` pixels, uninitialised; raises OutOfMemory when it cannot.
PixelBuffer allocatePixels(std::size_t count);

// A width × height rectangle of pixels, stored row-major with no gap between
// rows, so a row is 4 × width bytes and pixel (x, y) is element width × y + x.
// Size and array are fixed for the canvas's life.
class Canvas final {
public:
    // A canvas of opaque white. Requires width ≥ 1 and height ≥ 1.
    Canvas(std::uint32_t width, std::uint32_t height);
    // A canvas that takes `buffer` over as its width × height pixels, copying
    // nothing. Requires a buffer and width ≥ 1 and height ≥ 1.
    Canvas(PixelBuffer buffer, std::uint32_t width, std::uint32_t height);

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The first pixel; index-checked against an empty array.
    virtual Pixel* data();
    virtual std::uint32_t width() const;
    virtual std::uint32_t height() const;
    // Pixel (x, y), or transparent black for any position outside the canvas.
    virtual Pixel getPixel(std::int32_t x, std::int32_t y) const;
    // The address of pixel (x, y); the caller may walk the rest of row y from
    // it. Requires x < width and y < height compared unsigned, so a negative
    // coordinate fails the check too.
    virtual Pixel* pixelPtr(std::int32_t x, std::int32_t y);
    virtual std::uint32_t bytesPerPixel() const;

    // Read-only forms of the two address operations, with the same checks.
    const Pixel* data() const;
    const Pixel* pixelPtr(std::int32_t x, std::int32_t y) const;

private:
    std::size_t checkedIndex(std::int32_t x, std::int32_t y) const;

    PixelBuffer pixels_;
    std::size_t pixelCount_;
    std::uint32_t width_;
    std::uint32_t height_;
};

}  // namespace vellir
