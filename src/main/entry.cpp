#include "main/entry.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "main/failure.h"
#include "platform/platform.h"

namespace vellir {

namespace {

void report(const Failure& failure)
{
    std::fputs("Error: ", stdout);
    failure.print();
}

// The errors of the program, and a failed allocation as OutOfMemory. Any
// other exception is no error of ours and goes on to std::terminate.
void reportError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        report(failure);
    } catch (const std::bad_alloc&) {
        report(OutOfMemory());
    }
}

}  // namespace

int runProgram(int argc, char** argv, std::initializer_list<StartupRoutine> startupRoutines, MainSequence mainSequence)
{
    platform::openStandardStreams();
    platform::interceptFaults();
    // An error that cannot even be raised (no memory left for it) ends in
    // std::terminate. The runtime's own handler would explain on standard
    // error; plain abort leaves the report to the fault handler instead.
    std::set_terminate(std::abort);
    int status = 0;
    try {
        for (const StartupRoutine routine : startupRoutines) {
            routine();
        }
        const Arguments arguments(argv, argv + argc);
        mainSequence(arguments);
    } catch (...) {
        reportError(std::current_exception());
        status = 1;
    }
    std::fflush(stdout);
    return status;
}

void endRun(std::exception_ptr error) noexcept
{
    reportError(error);
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace vellir
