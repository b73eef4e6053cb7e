#pragma once

#include <cstddef>
#include <source_location>

#include "main/failure.h"

namespace vellir {

// Contract check: raises AssertError naming the caller's file and line when
// `condition` does not hold. Always on, in every build.
inline void check(bool condition, std::source_location where = std::source_location::current())
{
    if (!condition) {
        throw AssertError(where.file_name(), where.line());
    }
}

// Index-range check: raises ArrayBoundsError naming the caller's file and line
// when `index` is not below `length`.
inline void checkIndex(std::size_t index, std::size_t length,
                       std::source_location where = std::source_location::current())
{
    if (index >= length) {
        throw ArrayBoundsError(where.file_name(), where.line());
    }
}

}  // namespace vellir
