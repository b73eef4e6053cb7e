// Whole runs of the program in which an allocation fails: each one, wherever
// it fails (the loader, libpng, the reader, the writer, an error's own
// message), must end with one report line and status 1, and nothing else.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using vellir::testing::ProcessResult;
using vellir::testing::runProcess;
using vellir::testing::ScratchDir;

// Far more allocations than one whole run of the sample makes.
constexpr int lastAllocation = 150;

ProcessResult runFailingAt(int allocation, bool failRest)
{
    const ScratchDir dir;
    std::filesystem::copy_file(VELLIR_SAMPLE, dir / "blinded.png");
    vellir::testing::ProcessOptions options {dir.path(),
                                             {{"LD_PRELOAD", VELLIR_FAILING_ALLOCATOR},
                                              {"VELLIR_FAIL_AT", std::to_string(allocation)}}};
    if (failRest) {
        options.environment.emplace_back("VELLIR_FAIL_REST", "1");
    }
    return runProcess(VELLIR_COMPOSE, {}, options);
}

void expectCleanEnd(const ProcessResult& result)
{
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.err, "");
    if (result.status == 0) {
        EXPECT_EQ(result.out, "");
    } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out.rfind("Error: ", 0), 0u) << result.out;
        EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
    }
}

class AllocationFailure : public ::testing::TestWithParam<bool> { };

TEST_P(AllocationFailure, EveryFailingAllocationEndsWithOneReport)
{
    std::set<std::string> reports;
    for (int allocation = 1; allocation <= lastAllocation; ++allocation) {
        SCOPED_TRACE("allocation " + std::to_string(allocation));
        const ProcessResult result = runFailingAt(allocation, GetParam());
        expectCleanEnd(result);
        reports.insert(result.out);
    }
    // The failures were real, and a run past the last allocation still succeeds.
    EXPECT_TRUE(reports.count("Error: Out of memory\n"));
    EXPECT_TRUE(reports.count(""));
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailure, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "FromThenOn" : "OnlyThatOne"; });

// Failing one allocation at a time reaches each codec step's own message.
TEST(AllocationFailureReports, NameTheStepThatFailed)
{
    std::set<std::string> reports;
    for (int allocation = 1; allocation <= lastAllocation; ++allocation) {
        reports.insert(runFailingAt(allocation, false).out);
    }
    for (const char* wanted : {"Error: Unable to load libpng16.so.16\n", "Error: Couldn't allocate png struct.\n",
                               "Error: Couldn't allocate PNG info block\n", "Error: Failed to create write struct.\n",
                               "Error: Failed to create info struct.\n"}) {
        EXPECT_TRUE(reports.count(wanted)) << wanted;
    }
}

}  // namespace
