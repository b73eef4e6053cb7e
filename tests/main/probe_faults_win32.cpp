#include <windows.h>

#include <float.h>

#include "main/failure.h"
#include "probe_faults.h"

namespace vellir::testing {

// The mask bit of a floating-point exception cleared, it faults.
bool trapFloatFault(FloatFault fault)
{
    const unsigned int unmasked = fault == FloatFault::divideByZero ? _EM_ZERODIVIDE : _EM_INVALID;
    unsigned int control = 0;
    return _controlfp_s(&control, 0, 0) == 0 && _controlfp_s(&control, control & ~unmasked, _MCW_EM) == 0;
}

// Windows raises its division exception on every processor it runs on.
std::string integerDivisionEndsOtherwise()
{
    return "";
}

volatile int* inaccessiblePage()
{
    SYSTEM_INFO system {};
    ::GetSystemInfo(&system);
    void* page = ::VirtualAlloc(nullptr, system.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    if (page == nullptr) {
        throw Exception("probe: VirtualAlloc failed");
    }
    return static_cast<volatile int*>(page);
}

}  // namespace vellir::testing
