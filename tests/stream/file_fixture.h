#pragma once

// Helpers for the file-stream tests: chosen bytes, and the descriptors the
// process holds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>

#include "support/bytes.h"

namespace vellir::testing {

// `count` bytes that differ from their neighbours, so a shifted or partial
// copy cannot match by accident.
Bytes patternBytes(std::size_t count, std::uint8_t seed = 1);

// The descriptors open in this process (the listing's own one included, so
// that two listings compare equal when nothing else changed).
std::set<int> openDescriptors();
// The descriptor whose /proc entry names `path`, if any.
std::optional<int> descriptorFor(const std::filesystem::path& path);

}  // namespace vellir::testing
