// Preloaded into the program to run it short of memory: allocation number
// VELLIR_FAIL_AT (counting from 1) fails, and with VELLIR_FAIL_REST set every
// later one fails too. glibc's own entry points do the real work.
//
// Counting starts with the program's main. What the C and C++ runtimes
// allocate before it (libstdc++'s reserve for raising exceptions among it)
// prepares the process for the program and is none of its work: it never fails.

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
}

namespace {

using MainFunction = int (*)(int, char**, char**);
using StartMain = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);

bool counting = false;
MainFunction programMain = nullptr;

int countedMain(int argc, char** argv, char** environment)
{
    counting = true;
    return programMain(argc, argv, environment);
}

bool failsNow()
{
    if (!counting) {
        return false;
    }
    static const char* const failAt = std::getenv("VELLIR_FAIL_AT");
    static const long target = failAt != nullptr ? std::atol(failAt) : 0;
    static const bool rest = std::getenv("VELLIR_FAIL_REST") != nullptr;
    static long calls = 0;
    ++calls;
    return target > 0 && (calls == target || (rest && calls > target));
}

}  // namespace

// The C library's start calls the program's main through this, which the
// preloaded library takes over to see main begin.
extern "C" int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*loaderFini)(), void* stackEnd)
{
    programMain = main;
    const auto next = reinterpret_cast<StartMain>(::dlsym(RTLD_NEXT, "__libc_start_main"));
    return next(countedMain, argc, argv, init, fini, loaderFini, stackEnd);
}

extern "C" void* malloc(std::size_t size) noexcept
{
    return failsNow() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    return failsNow() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size) noexcept
{
    return failsNow() ? nullptr : __libc_realloc(pointer, size);
}
