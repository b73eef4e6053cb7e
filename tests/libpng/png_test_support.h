#pragma once

// Shared pieces of the codec tests: binding libpng once per test process,
// and pixel helpers.

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/failure_of.h"
#include "support/memory_stream.h"
#include "support/pixels.h"
#include "support/png_fixture.h"
#include "vellir/canvas.h"

namespace vellir::testing {

// Compares every pixel of `canvas` with the oracle's decode; the failure
// message names the first few differing positions with both values.
::testing::AssertionResult samePixels(const Canvas& canvas, const DecodedPng& wanted);

// Pseudo-random samples that fit `bitDepth`, reproducible from `seed`.
std::vector<std::uint16_t> randomSamples(std::size_t count, int bitDepth, std::uint32_t seed);

}  // namespace vellir::testing
