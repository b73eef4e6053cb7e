// The soft CPU-time limit passed while the run works is reported as a fault
// the system raises; passed while a report is already being written, it adds
// no line of its own. Under a limit of one second, the probe spends processor
// time until it has used three seconds, far below the hard limit, or reports
// an error once it has used one and a half. Each case is a test of its own,
// with a time limit of its own: on a busy core a second of processor time
// takes many seconds to get.

#include <gtest/gtest.h>

#include <ostream>

#include "probe.h"
#include "probe_limits.h"
#include "support/by_label.h"

namespace {

struct CpuLimitCase {
    const char* label;
    const char* probeCase;
    const char* expectedOut;
};

void PrintTo(const CpuLimitCase& c, std::ostream* os)
{
    *os << c.label;
}

class CpuTimeLimit : public ::testing::TestWithParam<CpuLimitCase> { };

TEST_P(CpuTimeLimit, EndsTheRunWithOneReport)
{
    const CpuLimitCase& c = GetParam();
    expectReport(vellir::testing::runProbeUnderLimits({"--cpu=1:60", "--core=0"}, {c.probeCase}), c.expectedOut);
}

INSTANTIATE_TEST_SUITE_P(Passed, CpuTimeLimit,
                         ::testing::Values(CpuLimitCase {"inTheMainSequence", "spend-cpu", "Error: Win32 Exception\n"},
                                           CpuLimitCase {"whileAnErrorIsReported", "slow-report",
                                                         "Error: reported once the limit had passed\n"}),
                         vellir::testing::ByLabel {});

}  // namespace
