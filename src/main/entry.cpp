#include "main/entry.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "main/failure_report.h"
#include "platform/platform.h"

namespace vellir {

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
        reportFailure(std::current_exception());
        status = 1;
    }
    std::fflush(stdout);
    return status;
}

}  // namespace vellir
