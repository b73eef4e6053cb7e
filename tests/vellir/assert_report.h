#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "main/failure.h"

namespace vellir::testing {

// Runs `operation`, which must raise AssertError, and returns the line that the
// error prints as its report (empty, with a test failure, when nothing is raised).
template <class Operation>
std::string assertReport(Operation&& operation)
{
    try {
        operation();
    } catch (const AssertError& error) {
        ::testing::internal::CaptureStdout();
        error.print();
        return ::testing::internal::GetCapturedStdout();
    }
    ADD_FAILURE() << "no AssertError was raised";
    return {};
}

// Line `number` (counted from 1) of a file of the source tree; empty when the
// file has fewer lines.
inline std::string sourceLine(const std::string& relativePath, unsigned long number)
{
    std::ifstream file(std::string(VELLIR_SOURCE_DIR) + "/" + relativePath);
    std::string line;
    for (unsigned long i = 0; i < number && std::getline(file, line); ++i) { }
    return file ? line : std::string();
}

}  // namespace vellir::testing
