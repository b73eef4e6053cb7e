#pragma once

// Helpers for the file-stream tests: files with chosen bytes, read back
// without the code under test, the descriptors the process holds, and a
// check of an error's kind and exact message.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "main/failure.h"

namespace vellir::testing {

using Bytes = std::vector<std::uint8_t>;

// `count` bytes that differ from their neighbours, so a shifted or partial
// copy cannot match by accident.
Bytes patternBytes(std::size_t count, std::uint8_t seed = 1);

void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes readBytes(const std::filesystem::path& path);

// The descriptors open in this process (the listing's own one included, so
// that two listings compare equal when nothing else changed).
std::set<int> openDescriptors();
// The descriptor whose /proc entry names `path`, if any.
std::optional<int> descriptorFor(const std::filesystem::path& path);

// Names each case of a parameterised suite after its row's label.
struct ByLabel {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.label;
    }
};

// Runs `action`, which must raise `Kind` with exactly `message`.
template <typename Kind, typename Action>
void expectRaises(Action&& action, std::string_view message)
{
    try {
        action();
        ADD_FAILURE() << "nothing was raised; wanted " << typeid(Kind).name() << " \"" << message << "\"";
    } catch (const Kind& error) {
        EXPECT_EQ(error.message(), message);
    } catch (const Failure& other) {
        ADD_FAILURE() << "raised " << typeid(other).name() << " instead of " << typeid(Kind).name();
    }
}

}  // namespace vellir::testing
