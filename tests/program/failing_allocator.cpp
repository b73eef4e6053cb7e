// Preloaded into the program to run it short of memory: allocation number
// VELLIR_FAIL_AT (counting from 1) fails, and with VELLIR_FAIL_REST set every
// later one fails too. glibc's own entry points do the real work.

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
}

namespace {

bool failsNow()
{
    static const char* const failAt = std::getenv("VELLIR_FAIL_AT");
    static const long target = failAt != nullptr ? std::atol(failAt) : 0;
    static const bool rest = std::getenv("VELLIR_FAIL_REST") != nullptr;
    static long calls = 0;
    ++calls;
    return target > 0 && (calls == target || (rest && calls > target));
}

}  // namespace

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
