#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/report.h"

namespace vellir::testing {

// Runs the failure probe with `arguments` (the first names its case) and with
// `startup` telling its start-up routine what to do ("" lets it pass).
inline ProcessResult runProbe(const std::vector<std::string>& arguments, const std::string& startup = "")
{
    return runProcess(VELLIR_FAILURE_PROBE, arguments, {{}, {{"VELLIR_PROBE_STARTUP", startup}}});
}

}  // namespace vellir::testing
