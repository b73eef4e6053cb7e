// Which fault is a stack overflow: one just below the end that the stack's
// size limit gives it, and no other. A wild write far below a limited stack,
// or a bad pointer when the stack is not limited at all, is an access
// violation.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "probe.h"
#include "probe_limits.h"
#include "support/by_label.h"
#include "support/skip.h"

namespace {

using vellir::testing::ProcessResult;
using vellir::testing::runProbeUnderLimits;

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
ProcessResult runProbeWithStackLimit(const std::string& stackLimit, const std::vector<std::string>& probeArguments)
{
    return runProbeUnderLimits({"--stack=" + stackLimit + ":"}, probeArguments);
}

// Whether a write a quarter of a MiB past the end of a stack of that limit
// faults at all. Under qemu-user it may not: the emulator maps the program's
// stack at 8 MiB or the limit, whichever is larger, and the program cannot
// tell, as its getrlimit answers the limit; for a 32-bit program it places
// the program's libraries right below, where the write may land.
bool limitEndsTheStack(const std::string& stackLimit)
{
    const std::string beyondEndKiB = std::to_string(std::stoull(stackLimit) / 1024 + 256);
    return runProbeWithStackLimit(stackLimit, {"write-below-stack", beyondEndKiB}).status != 0;
}

// The program takes a stack without a size limit to reach at most 1 GiB below
// its start, and a fault within 1 MiB of that to be its overflow. The kernel
// gives such a stack that room, placing other mappings elsewhere. qemu-user
// maps it at a fixed size among the program's own mappings, for a 32-bit
// program below the first GiB of memory: there a null pointer or a fresh
// mapping lies where the stack is taken to be able to grow. Says so, where the
// address that the case writes to lies that close.
std::string unlimitedStackCloseTo(const std::string& probeCase)
{
    const ProcessResult layout = runProbeWithStackLimit("unlimited", {"stack-layout"});
    unsigned long long stack = 0;
    unsigned long long page = 0;
    if (layout.status != 0 || std::sscanf(layout.out.c_str(), "stack %llx page %llx", &stack, &page) != 2) {
        ADD_FAILURE() << "the probe gave no stack layout: status " << layout.status << ", " << layout.out;
        return "";
    }
    const unsigned long long target = probeCase == "protected-write" ? page : 0;
    constexpr unsigned long long reach = (1ULL << 30) + (1ULL << 20);
    if (target < stack && stack - target <= reach) {
        std::ostringstream why;
        why << "with no stack size limit the stack starts at 0x" << std::hex << stack << ", and 0x" << target
            << (target == 0 ? " (the null pointer)" : " (a fresh mapping)")
            << " lies less than 1 GiB and 1 MiB below it: the stack is mapped at a size of the emulator's own"
            << " among the program's mappings, with no room of its own to grow";
        return why.str();
    }
    return "";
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

// AddressSanitizer finds no bounds for an unlimited stack, and says so on
// standard error whenever the program raises an error or leaves its fault
// handler: a warning of three lines that is the sanitizer's, not the
// program's. Taken out here, so that anything else on the stream still shows.
void dropSanitizerStackWarning([[maybe_unused]] std::string& err)
{
#ifdef __SANITIZE_ADDRESS__
    const std::size_t warning = err.find("WARNING: ASan is ignoring requested __asan_handle_no_return");
    if (warning == std::string::npos) {
        return;
    }
    const std::size_t lineBefore = err.rfind('\n', warning);
    const std::size_t start = lineBefore == std::string::npos ? 0 : lineBefore + 1;
    std::size_t end = warning;
    for (int line = 0; line < 3 && end != std::string::npos; ++line) {
        end = err.find('\n', end + 1);
    }
    err.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
#endif
}

class StackBound : public ::testing::TestWithParam<StackCase> { };

TEST_P(StackBound, OnlyAFaultJustBelowTheLimitedStackIsAStackOverflow)
{
    const StackCase& c = GetParam();
    const bool unlimited = std::string(c.stackLimit) == "unlimited";
    if (!unlimited && !limitEndsTheStack(c.stackLimit)) {
        VELLIR_SKIP("a write past the end of a stack limited to " + std::string(c.stackLimit)
                    + " bytes does not fault here: the stack is mapped at a size of the emulator's own,"
                    + " or another mapping lies right below it");
    }
    if (unlimited) {
        const std::string why = unlimitedStackCloseTo(c.probeArguments.front());
        if (!why.empty()) {
            VELLIR_SKIP(why);
        }
    }
    ProcessResult result = runProbeWithStackLimit(c.stackLimit, c.probeArguments);
    if (unlimited) {
        dropSanitizerStackWarning(result.err);
    }
    expectReport(result, c.expectedOut);
}

INSTANTIATE_TEST_SUITE_P(Limits, StackBound, ::testing::ValuesIn(cases), vellir::testing::ByLabel());

}  // namespace
