#pragma once

#include <cstdint>
#include <vector>

namespace vellir::testing {

// The contents of a file or a stream, as the tests build and compare them.
using Bytes = std::vector<std::uint8_t>;

}  // namespace vellir::testing
