// Raises the fault named by its one argument after the platform's fault
// interception is in place, so that the checks can read the report it makes.
// "none" and "caught-exception" must end normally, silently, with status 0,
// and "handled-exception" with the count of what it raised; "error-mode" and
// "stack-guarantee" print what the interception set.

#include <windows.h>

#include <float.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/platform.h"

namespace {

volatile int integerZero = 0;
volatile double floatZero = 0.0;
int* volatile nowhere = nullptr;

int divideIntegers()
{
    return 7 / integerZero;
}

double divideFloats()
{
    // Division by zero is masked by default and gives infinity; unmasked, it faults.
    unsigned int control = 0;
    _controlfp_s(&control, 0, 0);
    _controlfp_s(&control, control & ~static_cast<unsigned int>(_EM_ZERODIVIDE), _MCW_EM);
    return 1.0 / floatZero;
}

int touchNowhere()
{
    *nowhere = 1;
    return 0;
}

// Each frame keeps a live buffer, so the recursion can be neither folded nor
// turned into a loop; the compiler cannot see that the way out is never taken.
int recurse(int depth)
{
    if (depth == integerZero - 1) {
        return 0;
    }
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[0];
}

int raiseOther()
{
    ::RaiseException(0xE0564C52, 0, 0, nullptr);
    return 0;
}

// The DBG_PRINTEXCEPTION_C raised in this process so far, counted by a
// handler that sees each exception before any other handler of the process.
LONG printExceptions = 0;

LONG WINAPI countPrintException(EXCEPTION_POINTERS* raised)
{
    if (raised->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C) {
        ++printExceptions;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// OutputDebugString raises DBG_PRINTEXCEPTION_C, for a debugger to read, and
// handles it itself: an exception that its raiser handles is no fault. The
// count shows that it was raised, so that the run going on means something.
int raiseAndHandle()
{
    const PVOID counter = ::AddVectoredExceptionHandler(1, countPrintException);
    ::OutputDebugStringA("vellir-fault-probe");
    ::RemoveVectoredExceptionHandler(counter);
    std::printf("raised and handled %ld\n", printExceptions);
    return 0;
}

// A thrown and caught C++ exception is ordinary control flow, not a fault.
int throwAndCatch()
{
    try {
        throw std::runtime_error("caught");
    } catch (const std::runtime_error& caught) {
        return std::strcmp(caught.what(), "caught") == 0 ? 0 : 2;
    }
}

int uncaught()
{
    throw std::runtime_error("nobody catches this");
}

// Whether a failure may stop an unattended run at a dialog box.
int printErrorMode()
{
    std::printf("error mode 0x%x\n", ::GetErrorMode());
    return 0;
}

// The room an overflow leaves for its report; asking with 0 changes nothing.
int printStackGuarantee()
{
    ULONG guarantee = 0;
    ::SetThreadStackGuarantee(&guarantee);
    std::printf("stack guarantee %lu\n", guarantee);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: vellir-fault-probe FAULT\n", stderr);
        return 2;
    }
    vellir::platform::interceptFaults();
    const char* fault = argv[1];
    if (std::strcmp(fault, "none") == 0) {
        return 0;
    }
    if (std::strcmp(fault, "integer-divide") == 0) {
        return divideIntegers();
    }
    if (std::strcmp(fault, "float-divide") == 0) {
        return static_cast<int>(divideFloats());
    }
    if (std::strcmp(fault, "access-violation") == 0) {
        return touchNowhere();
    }
    if (std::strcmp(fault, "stack-overflow") == 0) {
        return recurse(0);
    }
    if (std::strcmp(fault, "other") == 0) {
        return raiseOther();
    }
    if (std::strcmp(fault, "illegal-instruction") == 0) {
        __builtin_trap();
    }
    if (std::strcmp(fault, "abort") == 0) {
        std::abort();
    }
    if (std::strcmp(fault, "caught-exception") == 0) {
        return throwAndCatch();
    }
    if (std::strcmp(fault, "handled-exception") == 0) {
        return raiseAndHandle();
    }
    if (std::strcmp(fault, "uncaught-exception") == 0) {
        return uncaught();
    }
    if (std::strcmp(fault, "error-mode") == 0) {
        return printErrorMode();
    }
    if (std::strcmp(fault, "stack-guarantee") == 0) {
        return printStackGuarantee();
    }
    std::fprintf(stderr, "unknown fault '%s'\n", fault);
    return 2;
}
