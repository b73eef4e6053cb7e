// Whole runs of the program in which an allocation fails: each one, wherever
// it fails (the loader, libpng, the reader, the writer, an error's own
// message), must end with the report of the step it failed in, status 1, and
// nothing else.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/by_label.h"
#include "support/preload.h"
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
    vellir::testing::ProcessOptions options {dir.path(), vellir::testing::preloading(VELLIR_FAILING_ALLOCATOR)};
    options.environment.emplace_back("VELLIR_FAIL_AT", std::to_string(allocation));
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

const std::string outOfMemory = "Error: Out of memory\n";

// A step of the run and the reports that a failed allocation in it gives:
// one of its own lines, or libpng's report of a failed allocation, in
// libpng's words (which name memory) after the codec entry's prefix.
struct Step {
    const char* label;
    std::set<std::string> reports;
    std::string libpngPrefix;  // empty where libpng does not allocate

    bool gives(const std::string& report) const
    {
        if (reports.count(report)) {
            return true;
        }
        return !libpngPrefix.empty() && report.rfind(libpngPrefix, 0) == 0
            && report.find("memory", libpngPrefix.size()) != std::string::npos;
    }
};

struct Mode {
    const char* label;
    bool failRest;
    std::vector<Step> steps;  // in the order in which the run takes them
};

// The dynamic loader gets over some failed allocations of its own, so a
// failure while libpng is loaded may also end in success. When every later
// allocation fails too, even a step's own message cannot be made, and the
// report is always that memory ran out.
const Mode modes[] = {
    {"OnlyThatOne",
     false,
     {{"binding libpng", {"", "Error: Unable to load libpng16.so.16\n", outOfMemory}, ""},
      {"reading blinded.png",
       {outOfMemory, "Error: Couldn't allocate png struct.\n", "Error: Couldn't allocate PNG info block\n",
        "Error: Couldn't allocate PNG end info block\n"},
       "Error: loadPNG: "},
      {"writing blah.png",
       {outOfMemory, "Error: Failed to create write struct.\n", "Error: Failed to create info struct.\n"},
       "Error: savePNG: "},
      {"past the last allocation", {""}, ""}}},
    {"FromThenOn", true, {{"the run", {outOfMemory}, ""}, {"past the last allocation", {""}, ""}}},
};

void PrintTo(const Mode& mode, std::ostream* os)
{
    *os << mode.label;
}

class AllocationFailure : public ::testing::TestWithParam<Mode> { };

// Allocation by allocation, the run goes through its steps in order, each
// failure reported as the step it fell in reports it.
TEST_P(AllocationFailure, EveryFailingAllocationEndsWithOneReport)
{
    const std::vector<Step>& steps = GetParam().steps;
    std::size_t step = 0;
    std::set<std::string> reports;
    for (int allocation = 1; allocation <= lastAllocation; ++allocation) {
        SCOPED_TRACE("allocation " + std::to_string(allocation));
        const ProcessResult result = runFailingAt(allocation, GetParam().failRest);
        expectCleanEnd(result);
        const std::size_t from = step;
        while (step < steps.size() && !steps[step].gives(result.out)) {
            ++step;
        }
        ASSERT_LT(step, steps.size()) << "\"" << result.out << "\" is not what " << steps[from].label
                                      << " or a later step reports";
        reports.insert(result.out);
    }
    // The failures were real, and a run past the last allocation still succeeds.
    EXPECT_TRUE(reports.count(outOfMemory));
    EXPECT_EQ(step, steps.size() - 1) << "the run still failed at allocation " << lastAllocation;
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailure, ::testing::ValuesIn(modes), vellir::testing::ByLabel());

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
