#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "support/rgba.h"
#include "vellir/canvas.h"

namespace vellir::testing {

// A pixel's bytes in memory, which the codec moves as they are, and back;
// channels are taken by their bytes so that tests hold on either byte order.
Rgba bytesOf(Pixel pixel);
Pixel pixelOf(Rgba bytes);

std::string describe(Rgba pixel);

using PixelAt = std::function<Rgba(std::uint32_t x, std::uint32_t y)>;

// Compares `produced` with `wanted` at every position of a width × height
// image; the failure names the first few differing positions with both
// values, and how many differ.
::testing::AssertionResult comparePixels(std::uint32_t width, std::uint32_t height, const PixelAt& produced,
                                         const PixelAt& wanted);

}  // namespace vellir::testing
