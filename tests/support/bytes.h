#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace vellir::testing {

// The contents of a file or a stream, as the tests build and compare them.
using Bytes = std::vector<std::uint8_t>;

// A whole file's bytes, and a file of exactly these bytes; std::runtime_error
// when the file cannot be read or written.
Bytes readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace vellir::testing
