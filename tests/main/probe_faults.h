#pragma once

#include <string>

// The system's own ways to the faults that the failure probe raises: one
// implementation per operating system, chosen by the build.

namespace vellir::testing {

enum class FloatFault { divideByZero, invalidOperation };

// From now on `fault` traps, where by default it only gives infinity or NaN;
// false where the machine offers no such trap (AArch64 need not).
bool trapFloatFault(FloatFault fault);

// The probe's exit status when this machine cannot raise the fault asked for
// at all, after a line that says why: the case cannot be checked here.
inline constexpr int faultNotRaisable = 77;

// Empty where an integer division by zero raises the system's division fault
// or none at all; otherwise what it raises instead, found in a process of its
// own. Linux on MIPS raises SIGFPE for the trap that the
// compiler places after a division; qemu-user raises SIGTRAP for it.
std::string integerDivisionEndsOtherwise();

// A page of memory that may be neither read nor written.
volatile int* inaccessiblePage();

}  // namespace vellir::testing
