#include <dlfcn.h>

#include "support/shared_library.h"

namespace vellir::testing {

void* openLibrary(const std::filesystem::path& path)
{
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* loadedLibrary(const std::string& name)
{
    void* const library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        ::dlclose(library);  // drops only the reference taken here
    }
    return library;
}

void* librarySymbol(void* library, const char* name)
{
    return ::dlsym(library, name);
}

// The system's own places come after LD_LIBRARY_PATH whatever it holds.
std::pair<std::string, std::string> librarySearchPathFirst(const std::filesystem::path& directory)
{
    return {"LD_LIBRARY_PATH", directory.string()};
}

}  // namespace vellir::testing
