#pragma once

// The system's own ways to the faults that the failure probe raises: one
// implementation per operating system, chosen by the build.

namespace vellir::testing {

enum class FloatFault { divideByZero, invalidOperation };

// From now on `fault` traps, where by default it only gives infinity or NaN.
void trapFloatFault(FloatFault fault);

// A page of memory that may be neither read nor written.
volatile int* inaccessiblePage();

}  // namespace vellir::testing
