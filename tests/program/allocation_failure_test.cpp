// Whole runs of the program in which an allocation fails: each one, wherever
// it fails (the loader, libpng, the reader, the writer, an error's own
// message), must end with the report of the step it failed in, status 1, and
// nothing else; and an existing blah.png is given up only once the writing
// has begun.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/by_label.h"
#include "support/bytes.h"
#include "support/preload.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using vellir::testing::Bytes;
using vellir::testing::ProcessResult;
using vellir::testing::readFileBytes;
using vellir::testing::runProcess;
using vellir::testing::ScratchDir;

// Far more allocations than one whole run of the sample makes. The runs
// stop at the first that never came to its failing allocation: each later
// one is that same run again, in which nothing fails.
constexpr int lastAllocation = 150;

// What each run finds in blah.png: no PNG, nor the start of one.
const Bytes oldOutput = {'o', 'l', 'd', ' ', 'b', 'l', 'a', 'h', '.', 'p', 'n', 'g', '\n'};

struct FailedRun {
    ProcessResult result;
    Bytes output;  // blah.png after the run
    bool reached = false;  // whether the run came to the allocation that fails
};

// A run over the sample and an old blah.png, in which allocation number
// `allocation` fails (and every later one too with `failRest`), counting only
// the allocations of `size` bytes when that is not 0; allocation 0 fails none.
FailedRun runFailingAt(int allocation, bool failRest, std::size_t size = 0)
{
    const ScratchDir dir;
    std::filesystem::copy_file(VELLIR_SAMPLE, dir / "blinded.png");
    vellir::testing::writeFileBytes(dir / "blah.png", oldOutput);
    vellir::testing::ProcessOptions options {dir.path(), vellir::testing::preloading(VELLIR_FAILING_ALLOCATOR)};
    options.environment.emplace_back("VELLIR_FAIL_AT", std::to_string(allocation));
    if (failRest) {
        options.environment.emplace_back("VELLIR_FAIL_REST", "1");
    }
    if (size != 0) {
        options.environment.emplace_back("VELLIR_FAIL_SIZE", std::to_string(size));
    }
    const std::filesystem::path reached = dir / "reached";
    options.environment.emplace_back("VELLIR_FAIL_REACHED", reached.string());
    FailedRun run {runProcess(VELLIR_COMPOSE, {}, options), {}};
    run.output = readFileBytes(dir / "blah.png");
    run.reached = std::filesystem::exists(reached);
    return run;
}

// blah.png as a run that nothing stops writes it.
const Bytes& fullOutput()
{
    static const Bytes full = [] {
        const FailedRun run = runFailingAt(0, false);
        EXPECT_EQ(run.result.status, 0) << run.result.out;
        return run.output;
    }();
    return full;
}

// A failed run leaves blah.png as it was, or holding the start of its new
// contents, never less than their first byte: creating the file waits until
// nothing but the writing can fail.
void expectOutputKeptOrBegun(const FailedRun& run)
{
    if (run.result.status == 0) {
        EXPECT_EQ(run.output, fullOutput());
        return;
    }
    if (run.output == oldOutput) {
        return;
    }
    const Bytes& full = fullOutput();
    EXPECT_TRUE(!run.output.empty() && run.output.size() <= full.size()
                && std::equal(run.output.begin(), run.output.end(), full.begin()))
        << "after \"" << run.result.out.substr(0, run.result.out.find('\n')) << "\" blah.png holds "
        << run.output.size() << " bytes that are neither the old file nor the start of the new one";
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
    bool pastTheLast = false;
    for (int allocation = 1; allocation <= lastAllocation && !pastTheLast; ++allocation) {
        SCOPED_TRACE("allocation " + std::to_string(allocation));
        const FailedRun run = runFailingAt(allocation, GetParam().failRest);
        pastTheLast = !run.reached;
        const ProcessResult& result = run.result;
        expectCleanEnd(result);
        expectOutputKeptOrBegun(run);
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
    EXPECT_TRUE(pastTheLast) << "the run still came to allocation " << lastAllocation;
    EXPECT_EQ(step, steps.size() - 1) << "the run past the last allocation still failed";
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailure, ::testing::ValuesIn(modes), vellir::testing::ByLabel());

// Failing one allocation at a time reaches each codec step's own message.
TEST(AllocationFailureReports, NameTheStepThatFailed)
{
    std::set<std::string> reports;
    bool pastTheLast = false;
    for (int allocation = 1; allocation <= lastAllocation && !pastTheLast; ++allocation) {
        const FailedRun run = runFailingAt(allocation, false);
        reports.insert(run.result.out);
        pastTheLast = !run.reached;
    }
    EXPECT_TRUE(pastTheLast) << "the run still came to allocation " << lastAllocation;
    for (const char* wanted : {"Error: Unable to load libpng16.so.16\n", "Error: Couldn't allocate png struct.\n",
                               "Error: Couldn't allocate PNG info block\n", "Error: Failed to create write struct.\n",
                               "Error: Failed to create info struct.\n"}) {
        EXPECT_TRUE(reports.count(wanted)) << wanted;
    }
}

// The sample's width and height, from its header.
std::pair<std::uint32_t, std::uint32_t> sampleSize()
{
    const Bytes file = readFileBytes(VELLIR_SAMPLE);
    const auto field = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            value = value << 8 | file.at(i);
        }
        return value;
    };
    return {field(16), field(20)};
}

// The two blocks as large as the composed canvas, picked out by their size:
// the canvas itself, and the writer's copy of its rows, made after it. Either
// failing leaves the old blah.png as it was.
TEST(AllocationFailureKeepsTheOldOutput, WhenTheCanvasOrItsRowCopyCannotBeHad)
{
    const auto [width, height] = sampleSize();
    const std::size_t canvasBytes = std::size_t {2} * width * 2 * height * 4;
    for (const auto& [label, allocation] : {std::pair {"the canvas", 1}, std::pair {"the row copy", 2}}) {
        SCOPED_TRACE(label);
        const FailedRun run = runFailingAt(allocation, false, canvasBytes);
        EXPECT_EQ(run.result.status, 1);
        EXPECT_EQ(run.result.out, outOfMemory);
        EXPECT_EQ(run.output, oldOutput) << "blah.png holds " << run.output.size() << " bytes";
    }
    // Past them, the run writes blah.png anew.
    const FailedRun past = runFailingAt(3, false, canvasBytes);
    EXPECT_EQ(past.result.out, "");
    EXPECT_EQ(past.output, fullOutput());
}

}  // namespace
