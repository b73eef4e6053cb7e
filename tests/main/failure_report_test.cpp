#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "probe.h"
#include "support/source_line.h"

namespace {

using vellir::testing::runProbe;
using vellir::testing::sourceLine;

struct ReportCase {
    const char* name;
    const char* probeCase;
    std::string expectedOut;
};

void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailureReport : public ::testing::TestWithParam<ReportCase> { };

// Standard output is a pipe here, so it is fully buffered: the line arrives only
// if the entry flushes it before the process ends.
TEST_P(FailureReport, IsOneLineOnStandardOutputWithStatus1)
{
    expectReport(runProbe({GetParam().probeCase}), GetParam().expectedOut);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailureReport,
                         ::testing::Values(ReportCase {"exception", "exception", "Error: something went wrong\n"},
                                           ReportCase {"empty_exception", "empty-exception", "Error: \n"},
                                           ReportCase {"error", "error", "Error: an error, reported as it stands\n"},
                                           // The message is data, never a format: every byte comes out as it is.
                                           ReportCase {"format_bytes", "format-bytes",
                                                       "Error: 100% literal: %s %d %n %% \\ \t\xC3\xA9\xFF end\n"},
                                           ReportCase {"out_of_memory", "out-of-memory", "Error: Out of memory\n"},
                                           ReportCase {"bad_alloc", "bad-alloc", "Error: Out of memory\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A message is a byte string with a length: a zero byte inside it is printed too.
TEST(FailureReportBytes, ZeroByteInsideMessage)
{
    expectReport(runProbe({"zero-byte"}), std::string("Error: before\0after\n", 20));
}

struct CheckCase {
    const char* name;
    const char* probeCase;
    const char* reportPrefix;  // the report text before the file path
    const char* checkCall;  // what the reported line must call
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckReport : public ::testing::TestWithParam<CheckCase> { };

// A failed check names the probe's source, relative to the repository root, and
// the line of the check in it.
TEST_P(CheckReport, NamesTheFileAndLineOfTheCheck)
{
    const CheckCase& c = GetParam();
    const auto result = runProbe({c.probeCase});
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        result.out, match,
        std::regex(std::string("Error: ") + c.reportPrefix + R"(tests/main/failure_probe\.cpp\(([1-9][0-9]*)\)\n)")))
        << "output: " << result.out;
    const auto line = static_cast<std::uint32_t>(std::stoul(match[1].str()));
    EXPECT_NE(sourceLine("tests/main/failure_probe.cpp", line).find(c.checkCall), std::string::npos);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckReport,
                         ::testing::Values(CheckCase {"array_bounds", "array-bounds", "ArrayBoundsError ",
                                                      "vellir::checkIndex("},
                                           CheckCase {"assert", "assert", "AssertError Failure ", "vellir::check("}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EntryRun, SuccessPrintsNothingAndExitsWith0)
{
    const auto result = runProbe({"succeed"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

std::string manyLines()
{
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        lines += "line " + std::to_string(i) + "\n";
    }
    return lines;
}

TEST(EntryRun, OutputBeforeAFailureArrivesWholeAndBeforeTheReport)
{
    const auto result = runProbe({"output-then-exception"});
    EXPECT_EQ(result.out, manyLines() + "Error: after the output\n");
    EXPECT_EQ(result.status, 1);
}

TEST(EntryRun, OutputOfASuccessfulRunArrivesWhole)
{
    const auto result = runProbe({"output-then-succeed"});
    EXPECT_EQ(result.out, manyLines());
    EXPECT_EQ(result.status, 0);
}

TEST(EntryRun, MainSequenceReceivesTheCommandLine)
{
    const auto result = runProbe({"echo-arguments", "two words, 100%s"});
    EXPECT_EQ(result.out, "Error: echo-arguments|two words, 100%s\n");
    EXPECT_EQ(result.status, 1);
}

TEST(EntryRun, FailingStartupStopsTheRunBeforeTheMainSequence)
{
    const auto result = runProbe({"announce"}, "fail");
    EXPECT_EQ(result.out, "Error: start-up refused\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
}

TEST(EntryRun, PassingStartupLetsTheMainSequenceRun)
{
    // The counterpart of the case above: the announcement does appear when
    // start-up succeeds, so its absence there means something.
    const auto result = runProbe({"announce"});
    EXPECT_EQ(result.out, "main sequence ran\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
