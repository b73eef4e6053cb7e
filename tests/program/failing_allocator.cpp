// Preloaded into the program to run it short of memory: allocation number
// VELLIR_FAIL_AT (counting from 1) fails, and with VELLIR_FAIL_REST set every
// later one fails too. With VELLIR_FAIL_SIZE set, only the allocations of
// exactly that many bytes count, so that one block among many can be picked
// out by its size. Where VELLIR_FAIL_REACHED names a file, the first failure
// creates it, so that a run that never came to that allocation can be told
// apart. glibc's own entry points do the real work.
//
// Counting starts with the program's main. What the C and C++ runtimes
// allocate before it (libstdc++'s reserve for raising exceptions among it)
// prepares the process for the program and is none of its work: it never fails.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
}

namespace {

bool counting = false;

bool failsNow(std::size_t size)
{
    if (!counting) {
        return false;
    }
    static const char* const failAt = std::getenv("VELLIR_FAIL_AT");
    static const long target = failAt != nullptr ? std::atol(failAt) : 0;
    static const bool rest = std::getenv("VELLIR_FAIL_REST") != nullptr;
    static const char* const failSize = std::getenv("VELLIR_FAIL_SIZE");
    static const unsigned long long counted = failSize != nullptr ? std::strtoull(failSize, nullptr, 10) : 0;
    if (failSize != nullptr && size != counted) {
        return false;
    }
    static long calls = 0;
    ++calls;
    if (target > 0 && calls == target) {
        // Made without allocating, as the failing allocation is being asked for.
        static const char* const reached = std::getenv("VELLIR_FAIL_REACHED");
        if (reached != nullptr) {
            ::close(::open(reached, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        }
    }
    return target > 0 && (calls == target || (rest && calls > target));
}

// The C library's start calls the program's main through this, which the
// preloaded library takes over to see main begin. glibc for POWER takes main
// in a block of its own, and passes main the auxiliary vector too.
#if defined(__powerpc__)
using MainFunction = int (*)(int, char**, char**, void*);
struct StartupInfo {
    void* smallDataBase;
    MainFunction main;
    void* init;
    void* fini;
};
using StartMain = int (*)(int, char**, char**, void*, void (*)(), StartupInfo*, char**);
#else
using MainFunction = int (*)(int, char**, char**);
using StartMain = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
#endif

MainFunction programMain = nullptr;

template <typename... Rest>
int countedMain(int argc, char** argv, char** environment, Rest... rest)
{
    counting = true;
    return programMain(argc, argv, environment, rest...);
}

StartMain nextStartMain()
{
    return reinterpret_cast<StartMain>(::dlsym(RTLD_NEXT, "__libc_start_main"));
}

}  // namespace

#if defined(__powerpc__)
extern "C" int __libc_start_main(int argc, char** argv, char** environment, void* auxiliary, void (*loaderFini)(),
                                 StartupInfo* startup, char** stackOnEntry)
{
    StartupInfo counted = *startup;
    programMain = startup->main;
    counted.main = countedMain<void*>;
    return nextStartMain()(argc, argv, environment, auxiliary, loaderFini, &counted, stackOnEntry);
}
#else
extern "C" int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*loaderFini)(), void* stackEnd)
{
    programMain = main;
    return nextStartMain()(countedMain<>, argc, argv, init, fini, loaderFini, stackEnd);
}
#endif

extern "C" void* malloc(std::size_t size) noexcept
{
    return failsNow(size) ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    return failsNow(count * size) ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size) noexcept
{
    return failsNow(size) ? nullptr : __libc_realloc(pointer, size);
}
