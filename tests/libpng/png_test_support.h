#pragma once

// Shared pieces of the codec tests: a way to name the error a call raised,
// and pixel helpers.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/memory_stream.h"
#include "support/png_fixture.h"
#include "vellir/canvas.h"

namespace vellir::testing {

// "Kind: message" for the error that `call` raised, most specific kind first,
// or "no error".
std::string failureOf(const std::function<void()>& call);

using Rgba = std::array<std::uint8_t, 4>;

// A pixel's four bytes in memory order: red, green, blue, alpha.
Rgba bytesOf(Pixel pixel);
Pixel pixelOf(Rgba bytes);
std::string describe(Rgba pixel);

// Compares every pixel of `canvas` with the oracle's decode; the failure
// message names the first few differing positions with both values.
::testing::AssertionResult samePixels(const Canvas& canvas, const DecodedPng& wanted);

// Pseudo-random samples that fit `bitDepth`, reproducible from `seed`.
std::vector<std::uint16_t> randomSamples(std::size_t count, int bitDepth, std::uint32_t seed);

}  // namespace vellir::testing
