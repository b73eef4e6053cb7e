#include "main/entry.h"

#include <cstdio>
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

}  // namespace

int runProgram(int argc, char** argv, std::initializer_list<StartupRoutine> startupRoutines, MainSequence mainSequence)
{
    platform::interceptFaults();
    int status = 0;
    try {
        for (const StartupRoutine routine : startupRoutines) {
            routine();
        }
        const Arguments arguments(argv, argv + argc);
        mainSequence(arguments);
    } catch (const Failure& failure) {
        report(failure);
        status = 1;
    } catch (const std::bad_alloc&) {
        report(OutOfMemory());
        status = 1;
    }
    std::fflush(stdout);
    return status;
}

}  // namespace vellir
