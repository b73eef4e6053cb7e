#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vellir/canvas.h"

namespace vellir::testing {

// A canvas whose every pixel is distinct and tagged with `tag`, so that a copied
// pixel shows where it came from. Alpha varies too, 0 included.
inline std::unique_ptr<Canvas> patternedCanvas(std::uint32_t width, std::uint32_t height, std::uint8_t tag)
{
    auto canvas = std::make_unique<Canvas>(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        Pixel* row = canvas->pixelPtr(0, static_cast<std::int32_t>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            row[x] = packPixel(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), tag,
                               static_cast<std::uint8_t>(x * 31 + y * 7));
        }
    }
    return canvas;
}

// Every pixel of `canvas`, row by row, read through getPixel.
inline std::vector<Pixel> pixelsOf(const Canvas& canvas)
{
    std::vector<Pixel> pixels;
    for (std::uint32_t y = 0; y < canvas.height(); ++y) {
        for (std::uint32_t x = 0; x < canvas.width(); ++x) {
            pixels.push_back(canvas.getPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
        }
    }
    return pixels;
}

// What `destination` should hold after blitting `source` to (x, y): a pixel
// takes the source pixel that lands on it, if any, and keeps its value otherwise.
// Worked per destination pixel, in 64 bits, with no clipping step.
inline std::vector<Pixel> modelBlit(const Canvas& source, const Canvas& destination, std::int32_t x, std::int32_t y)
{
    std::vector<Pixel> expected;
    for (std::int64_t dy = 0; dy < destination.height(); ++dy) {
        for (std::int64_t dx = 0; dx < destination.width(); ++dx) {
            const std::int64_t sx = dx - x;
            const std::int64_t sy = dy - y;
            const bool covered = sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height();
            expected.push_back(
                covered ? source.getPixel(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy))
                        : destination.getPixel(static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)));
        }
    }
    return expected;
}

// The same for a blit of a canvas onto itself: pixel after pixel, rows top to
// bottom and each row left to right, each read seeing the writes before it.
inline std::vector<Pixel> modelSelfBlit(const Canvas& canvas, std::int32_t x, std::int32_t y)
{
    std::vector<Pixel> pixels = pixelsOf(canvas);
    const std::int64_t width = canvas.width();
    const std::int64_t height = canvas.height();
    for (std::int64_t sy = 0; sy < height; ++sy) {
        for (std::int64_t sx = 0; sx < width; ++sx) {
            const std::int64_t dx = sx + x;
            const std::int64_t dy = sy + y;
            if (dx >= 0 && dy >= 0 && dx < width && dy < height) {
                pixels[static_cast<std::size_t>(dy * width + dx)] = pixels[static_cast<std::size_t>(sy * width + sx)];
            }
        }
    }
    return pixels;
}

}  // namespace vellir::testing
