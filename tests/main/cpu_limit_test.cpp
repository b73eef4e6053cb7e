// The soft CPU-time limit passed while the run works is reported as a fault
// the system raises; passed while a report is already being written, it adds
// no line of its own. The probe spends processor time until it has used
// three seconds, well past the limit of one and far below the hard limit.

#include <gtest/gtest.h>

#include <string>

#include "probe.h"
#include "probe_limits.h"

namespace {

struct CpuLimitCase {
    const char* label;
    const char* probeCase;
    const char* expectedOut;
};

TEST(CpuTimeLimit, EndsTheRunWithOneReport)
{
    const CpuLimitCase cases[] = {
        {"passed in the main sequence", "spend-cpu", "Error: Win32 Exception\n"},
        {"passed while an error is reported", "slow-report", "Error: reported once the limit had passed\n"},
    };
    for (const CpuLimitCase& c : cases) {
        SCOPED_TRACE(c.label);
        expectReport(vellir::testing::runProbeUnderLimits({"--cpu=1:60", "--core=0"}, {c.probeCase}), c.expectedOut);
    }
}

}  // namespace
