#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace vellir::testing {

// Runs the failure probe with `arguments` (the first names its case) and with
// `startup` telling its start-up routine what to do ("" lets it pass).
inline ProcessResult runProbe(const std::vector<std::string>& arguments, const std::string& startup = "")
{
    return runProcess(VELLIR_FAILURE_PROBE, arguments, {{}, {{"VELLIR_PROBE_STARTUP", startup}}});
}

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
