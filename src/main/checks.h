#pragma once

#include <cstddef>
#include <cstdint>

#include "main/failure.h"

namespace vellir {

// The checks name the caller's file and line through the compiler builtins
// that std::source_location rests on: Debian's clang, which builds the fuzz
// harness, cannot compile std::source_location itself.

// Contract check: raises AssertError naming the caller's file and line when
// `condition` does not hold. Always on, in every build.
inline void check(bool condition, const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE())
{
    if (!condition) {
        throw AssertError(file, line);
    }
}

// Index-range check: raises ArrayBoundsError naming the caller's file and line
// when `index` is not below `length`.
inline void checkIndex(std::size_t index, std::size_t length, const char* file = __builtin_FILE(),
                       std::uint32_t line = __builtin_LINE())
{
    if (index >= length) {
        throw ArrayBoundsError(file, line);
    }
}

// Allocation check: raises OutOfMemory when the allocation that made `block`
// gave nothing, and otherwise hands the block on.
template <typename Owner>
Owner checkAllocated(Owner block)
{
    if (!block) {
        throw OutOfMemory();
    }
    return block;
}

}  // namespace vellir
