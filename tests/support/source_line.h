#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellir::testing {

// Line `number` (counted from 1) of a file of the source tree, named relative
// to the repository; empty when the file has fewer lines.
std::string sourceLine(std::string_view relativePath, std::uint32_t number);

// The number of the first line at or after the first line holding `after`
// that holds `text`, so that a test can find a check by the function it sits
// in rather than pin its number; 0 when there is none.
std::uint32_t findSourceLine(std::string_view relativePath, std::string_view after, std::string_view text);

}  // namespace vellir::testing
