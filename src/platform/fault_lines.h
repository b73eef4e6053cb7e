#pragma once

// The one line that reports each fault, the same on every system but for the
// line ending that each system's implementation adds. Included by those
// implementations only.

#include <array>
#include <cstddef>
#include <string_view>

namespace vellir::platform {

enum class Fault { integerDivide, floatDivide, accessViolation, stackOverflow, other };

// In the order of Fault. Every fault the program does not name, the soft
// CPU-time limit among them, is "Win32 Exception", the name the Windows build
// gives an exception it does not know.
inline constexpr std::array<std::string_view, 5> faultReports {
    "Error: Integer Divide by Zero", "Error: Float Divide by Zero", "Error: Access Violation",
    "Error: Stack Overflow",         "Error: Win32 Exception",
};

// A report with its line ending, whole in static storage: inside a fault's
// handler nothing may allocate or put text together, so the lines are made
// when the program is compiled and written by one call each.
struct FaultLine {
    std::array<char, 40> text {};
    std::size_t length = 0;
};

using FaultLines = std::array<FaultLine, faultReports.size()>;

// A report that does not fit makes the compilation fail, since the lines are
// made while compiling and an index past the end stops that.
constexpr FaultLines faultLines(std::string_view ending)
{
    FaultLines lines {};
    for (std::size_t fault = 0; fault < lines.size(); ++fault) {
        FaultLine& line = lines[fault];
        for (const std::string_view part : {faultReports[fault], ending}) {
            for (const char c : part) {
                line.text.at(line.length++) = c;
            }
        }
    }
    return lines;
}

constexpr const FaultLine& lineOf(const FaultLines& lines, Fault fault)
{
    return lines[static_cast<std::size_t>(fault)];
}

}  // namespace vellir::platform
