#pragma once

#include <cstdint>
#include <memory>

#include "vellir/canvas.h"

namespace vellir::bench {

// Smooth colour, hard edges and some translucency, so that filters and
// compression meet something like a real picture: the pixel at (x, y).
inline Pixel syntheticPixel(std::uint32_t x, std::uint32_t y)
{
    const auto level = static_cast<std::uint8_t>(x * 7 + y * 3);
    const std::uint8_t alpha = (x / 100 + y / 100) % 3 != 0 ? 255 : 128;
    return packPixel(static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(level + y), level, alpha);
}

// A canvas of the synthetic picture.
inline std::unique_ptr<Canvas> syntheticCanvas(std::uint32_t width, std::uint32_t height)
{
    auto canvas = std::make_unique<Canvas>(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        Pixel* row = canvas->pixelPtr(0, static_cast<std::int32_t>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            row[x] = syntheticPixel(x, y);
        }
    }
    return canvas;
}

}  // namespace vellir::bench
