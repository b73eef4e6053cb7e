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

struct AtOnceCase {
    const char* name;
    const char* here;  // what the probe's first thread does
    const char* there;  // what a thread that it starts does at the same moment
    const char* expectedOut;
};

void PrintTo(const AtOnceCase& c, std::ostream* os)
{
    *os << c.name;
}

class FaultsAtOnce : public ::testing::TestWithParam<AtOnceCase> { };

// The report is one line whatever faults: of two threads that fault
// together, the first to reach the report writes it and the other waits for
// the process to end. Each run is one chance for the two lines to collide, so
// the case takes many. Without the claim, two null writes collided in about 6
// of 10 native runs and 7 to 9 of 10 under Wine, and two overflows in 4 of 10,
// where 20 runs miss it hardly ever; under qemu-user two null writes collided
// in only 12 to 19 of 100 runs, where 20 runs missed it in up to one test of
// 13, and 60 miss it in about one of 2000. On POSIX only the main thread has a
// stack of its own to take an overflow's signal on (the program starts no
// other thread), so two overflows collide on Windows alone.
TEST_P(FaultsAtOnce, MakeOneReport)
{
#ifdef _WIN32
    constexpr int runs = 20;
#else
    constexpr int runs = 60;
#endif
    for (int run = 1; run <= runs && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " of " + std::to_string(runs));
        expectReport(runProbe({"at-once", GetParam().here, GetParam().there}), GetParam().expectedOut);
    }
}

const AtOnceCase atOnceCases[] = {
#ifdef _WIN32
    {"stack_overflows", "stack-overflow", "stack-overflow", "Error: Stack Overflow\n"},
#endif
    {"access_violations", "null-write", "null-write", "Error: Access Violation\n"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultsAtOnce, ::testing::ValuesIn(atOnceCases),
                         [](const auto& test) { return std::string(test.param.name); });

// An error's report is the run's one line too: a thread that faults while
// it is written waits, and the fault of the thread that writes it ends the
// run with the fault's line alone, what was buffered of the report unwritten.
TEST(FaultReport, FaultOnAnotherThreadWaitsForAnErrorsReport)
{
    expectReport(runProbe({"report-during-fault"}), "Error: reported while another thread faulted\n");
}

TEST(FaultReport, FaultInAnErrorsReportIsReportedInItsPlace)
{
    expectReport(runProbe({"fault-in-report"}), "Error: Access Violation\n");
}

}  // namespace
