#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace vellir::testing {

// The shape of every report: exactly `line` on standard output, nothing on
// standard error, and a normal exit with status 1 (no signal death, no core).
inline void expectReport(const ProcessResult& result, const std::string& line)
{
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
}

}  // namespace vellir::testing
