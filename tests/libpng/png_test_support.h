#pragma once

// Shared pieces of the codec tests: an in-memory stream, a way to name the
// error a call raised, and pixel helpers.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stream/stream.h"
#include "support/png_fixture.h"
#include "vellir/canvas.h"

namespace vellir::testing {

// Reads from a fixed byte vector and writes into another that takes at most
// `writeLimit` bytes in all; a write beyond it is cut short, as a full disk
// would cut it.
class MemoryStream final : public Stream {
public:
    explicit MemoryStream(Bytes input = {}, std::size_t writeLimit = std::numeric_limits<std::size_t>::max())
        : input_(std::move(input)), writeLimit_(writeLimit)
    {
    }

    std::uint32_t readRaw(void* buffer, std::uint32_t size) override;
    std::uint32_t writeRaw(const void* buffer, std::uint32_t size) override;

    std::size_t readPosition() const { return readPosition_; }
    const Bytes& written() const { return written_; }

private:
    Bytes input_;
    std::size_t readPosition_ = 0;
    std::size_t writeLimit_;
    Bytes written_;
};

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
