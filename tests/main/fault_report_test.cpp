#include <gtest/gtest.h>

#include <string>

#include "probe.h"
#include "probe_faults.h"
#include "support/skip.h"

namespace {

using vellir::testing::faultNotRaisable;
using vellir::testing::runProbe;

struct FaultCase {
    const char* name;
    const char* probeCase;
    const char* expectedOut;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class FaultReport : public ::testing::TestWithParam<FaultCase> { };

// A fault ends the process from the fault handler, yet it is reported like an
// error: one line on standard output, status 1, no signal death, no core.
TEST_P(FaultReport, IsOneLineOnStandardOutputWithStatus1)
{
    const auto result = runProbe({GetParam().probeCase});
    if (result.status == faultNotRaisable) {
        VELLIR_SKIP(result.out);
    }
    expectReport(result, GetParam().expectedOut);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultReport,
    ::testing::Values(FaultCase {"integer_divide", "integer-divide", "Error: Integer Divide by Zero\n"},
                      FaultCase {"float_divide", "float-divide", "Error: Float Divide by Zero\n"},
                      FaultCase {"null_write", "null-write", "Error: Access Violation\n"},
                      FaultCase {"null_read", "null-read", "Error: Access Violation\n"},
                      FaultCase {"protected_write", "protected-write", "Error: Access Violation\n"},
                      FaultCase {"stack_overflow", "stack-overflow", "Error: Stack Overflow\n"},
                      // Nothing of the broken process runs after the report, not even the flush at exit.
                      FaultCase {"after_buffered_output", "output-then-fault", "Error: Access Violation\n"},
                      FaultCase {"trap", "trap", "Error: Win32 Exception\n"},
                      // A floating-point fault other than division by zero has no name of its own.
                      FaultCase {"float_invalid", "float-invalid", "Error: Win32 Exception\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FaultReport, FaultInStartupIsReportedAndStopsTheRun)
{
    const auto result = runProbe({"announce"}, "divide");
    if (result.status == faultNotRaisable) {
        VELLIR_SKIP(result.out);
    }
    EXPECT_EQ(result.out, "Error: Integer Divide by Zero\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
}

}  // namespace
