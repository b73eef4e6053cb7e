#include "main/failure_report.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "main/failure.h"
#include "platform/platform.h"

namespace vellir {

namespace {

void report(const Failure& failure)
{
    // A fault on another thread that came first has the line; one that
    // comes later waits, so the report cannot be cut off or followed.
    platform::claimReport();
    platform::holdCpuTimeLimit();
    std::fputs("Error: ", stdout);
    failure.print();
}

}  // namespace

void reportFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        report(failure);
    } catch (const std::bad_alloc&) {
        report(OutOfMemory());
    }
}

void endRun(std::exception_ptr error) noexcept
{
    reportFailure(error);
    // Without this, _Exit could drop the still buffered report.
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace vellir
