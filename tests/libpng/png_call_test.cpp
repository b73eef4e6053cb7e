// libpng failing where no recovery point is set: the run still ends with one
// report line and status 1, never a jump into a stale recovery point or a
// null I/O pointer.

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/report.h"

namespace vellir::testing {
namespace {

struct UnrecoveredCase {
    const char* name;
    const char* line;
};

TEST(PngCallWithoutRecovery, EndsTheRunWithItsReport)
{
    const UnrecoveredCase cases[] = {
        {"before the I/O pointer", "Error: libpng: Too many bytes for PNG signature\n"},
        {"before any run", "Error: probe: Too many bytes for PNG signature\n"},
        {"after a run returned", "Error: probe: Too many bytes for PNG signature\n"},
        {"read outside a run", "Error: not enough data in stream\n"},
    };
    for (const UnrecoveredCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectReport(runProcess(VELLIR_PNG_CALL_PROBE, {c.name}), c.line);
    }
}

}  // namespace
}  // namespace vellir::testing
