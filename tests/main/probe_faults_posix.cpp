#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cstring>
#include <string>

#include "main/failure.h"
#include "probe_faults.h"

namespace vellir::testing {

bool trapFloatFault(FloatFault fault)
{
    return feenableexcept(fault == FloatFault::divideByZero ? FE_DIVBYZERO : FE_INVALID) != -1;
}

namespace {

// The child's exit status names the signal that ended its division: the
// fault is looked at, not reported, and no core or emulator's note is left.
constexpr int signalledStatus = 64;

extern "C" void exitNamingTheSignal(int signal)
{
    ::_exit(signalledStatus + signal);
}

// The division is made for real: UndefinedBehaviorSanitizer, which would end
// the process with a report of its own, must not catch it first.
__attribute__((noinline, no_sanitize("undefined"))) void divideByZero()
{
    volatile int dividend = 1;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

}  // namespace

std::string integerDivisionEndsOtherwise()
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (const int signal : {SIGFPE, SIGTRAP, SIGILL}) {
            ::signal(signal, exitNamingTheSignal);
        }
        divideByZero();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        throw Exception("probe: no process to divide by zero in");
    }
    if (WEXITSTATUS(status) == 0) {
        return "";
    }
    const int signal = WEXITSTATUS(status) - signalledStatus;
    if (signal <= 0) {
        throw Exception("probe: the process that divided by zero ended with status "
                        + std::to_string(WEXITSTATUS(status)) + ", not through a signal");
    }
    if (signal == SIGFPE) {
        return "";
    }
    return "an integer division by zero raises signal " + std::to_string(signal) + " (" + ::strsignal(signal)
        + ") here, not SIGFPE";
}

volatile int* inaccessiblePage()
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // With PROT_NONE a read or write faults, yet the mapping keeps the address from being reused.
    void* page = ::mmap(nullptr, static_cast<std::size_t>(pageSize), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        throw Exception("probe: mmap failed");
    }
    return static_cast<volatile int*>(page);
}

}  // namespace vellir::testing
