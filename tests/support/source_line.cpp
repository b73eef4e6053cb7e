/*
 * Fetches a line by number, or finds a line's number by text, reading the file afresh from its
 * start on each call; a file that cannot be opened acts as an empty one.
 */
#include "support/source_line.h"

#include <fstream>

namespace vellir::testing {

namespace {

std::ifstream openSource(std::string_view relativePath)
{
    return std::ifstream(std::string(VELLIR_SOURCE_DIR) + "/" + std::string(relativePath));
}

}  // namespace

std::string sourceLine(std::string_view relativePath, std::uint32_t number)
{
    std::ifstream file = openSource(relativePath);
    std::string line;
    // A last line without a newline still counts: getline fails only when it extracts nothing.
    for (std::uint32_t i = 0; i < number && std::getline(file, line); ++i) { }
    return file ? line : std::string();
}

std::uint32_t findSourceLine(std::string_view relativePath, std::string_view after, std::string_view text)
{
    std::ifstream file = openSource(relativePath);
    bool pastAnchor = false;
    std::uint32_t number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        // Tested before the text, so one line can hold both.
        pastAnchor = pastAnchor || line.find(after) != std::string::npos;
        if (pastAnchor && line.find(text) != std::string::npos) {
            return number;
        }
    }
    return 0;
}

}  // namespace vellir::testing
