#pragma once

#include <array>
#include <cstdint>

namespace vellir::testing {

// A pixel's four bytes in memory order: red, green, blue, alpha. Two are
// compared out of line, from memory: GCC 12 for mips64el returns a four-byte
// std::array in a register with its upper half zeroed, and compares it as a
// 64-bit word with a sign-extended copy of another, so that two equal pixels
// whose alpha is above 127 compared unequal.
struct Rgba : std::array<std::uint8_t, 4> {
    friend bool operator==(const Rgba& a, const Rgba& b);
};

}  // namespace vellir::testing
