// Which fault is a stack overflow: one just below the end that the stack's
// size limit gives it, and no other. A wild write far below a limited stack,
// or a bad pointer when the stack is not limited at all, is an access
// violation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe.h"
#include "support/by_label.h"

namespace {

using vellir::testing::ProcessResult;
using vellir::testing::runProcess;

struct StackCase {
    const char* label;
    const char* stackLimit;  // as prlimit takes it: bytes, or "unlimited"
    std::vector<std::string> probeArguments;
    const char* expectedOut;
};

void PrintTo(const StackCase& c, std::ostream* os)
{
    *os << c.label;
}

// The probe under a stack size limit that the run starts with, as a shell's
// `ulimit -s` gives it.
ProcessResult runProbeWithStackLimit(const StackCase& c)
{
    std::vector<std::string> arguments {"--stack=" + std::string(c.stackLimit) + ":", VELLIR_FAILURE_PROBE};
    arguments.insert(arguments.end(), c.probeArguments.begin(), c.probeArguments.end());
    return runProcess("/usr/bin/prlimit", arguments);
}

constexpr const char* stackOverflow = "Error: Stack Overflow\n";
constexpr const char* accessViolation = "Error: Access Violation\n";

// Below the stack's end lie its guard area and 1 MiB of room; the writes go
// a quarter of a MiB beyond the end, or well past the room.
const StackCase cases[] = {
    {"recursion_8MiB", "8388608", {"stack-overflow"}, stackOverflow},
    {"just_below_8MiB", "8388608", {"write-below-stack", "8448"}, stackOverflow},
    {"far_below_8MiB", "8388608", {"write-below-stack", "24576"}, accessViolation},
    {"null_8MiB", "8388608", {"null-write"}, accessViolation},
    {"recursion_1MiB", "1048576", {"stack-overflow"}, stackOverflow},
    {"just_below_1MiB", "1048576", {"write-below-stack", "1280"}, stackOverflow},
    {"far_below_1MiB", "1048576", {"write-below-stack", "4096"}, accessViolation},
    // An unlimited stack would grow to meet a write below it; a bad pointer elsewhere is no overflow.
    {"null_unlimited", "unlimited", {"null-write"}, accessViolation},
    {"protected_page_unlimited", "unlimited", {"protected-write"}, accessViolation},
};

class StackBound : public ::testing::TestWithParam<StackCase> { };

TEST_P(StackBound, OnlyAFaultJustBelowTheLimitedStackIsAStackOverflow)
{
    expectReport(runProbeWithStackLimit(GetParam()), GetParam().expectedOut);
}

INSTANTIATE_TEST_SUITE_P(Limits, StackBound, ::testing::ValuesIn(cases), vellir::testing::ByLabel());

}  // namespace
