// Preloaded into the program: closing a descriptor of the file that
// VELLIR_FAIL_CLOSE names (by its last path component) releases it as close
// does, then reports failure with EIO, as a network file system does when it
// can write the file's data back only at the close.

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool namesFailingFile(int descriptor)
{
    static const char* const name = std::getenv("VELLIR_FAIL_CLOSE");
    if (name == nullptr) {
        return false;
    }
    std::array<char, 64> link {};
    std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", descriptor);
    std::array<char, 4096> target {};
    const ssize_t length = ::readlink(link.data(), target.data(), target.size() - 1);
    if (length <= 0) {
        return false;
    }
    const char* const slash = std::strrchr(target.data(), '/');
    return std::strcmp(slash != nullptr ? slash + 1 : target.data(), name) == 0;
}

}  // namespace

extern "C" int close(int descriptor)
{
    using Close = int (*)(int);
    static const auto realClose = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
    const bool fails = namesFailingFile(descriptor);
    const int result = realClose(descriptor);
    if (fails && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}
