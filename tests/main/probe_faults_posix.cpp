#include <sys/mman.h>
#include <unistd.h>

#include <cfenv>

#include "main/failure.h"
#include "probe_faults.h"

namespace vellir::testing {

bool trapFloatFault(FloatFault fault)
{
    return feenableexcept(fault == FloatFault::divideByZero ? FE_DIVBYZERO : FE_INVALID) != -1;
}

volatile int* inaccessiblePage()
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    void* page = ::mmap(nullptr, static_cast<std::size_t>(pageSize), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        throw Exception("probe: mmap failed");
    }
    return static_cast<volatile int*>(page);
}

}  // namespace vellir::testing
