#include <dlfcn.h>

#include "support/shared_library.h"

#include <cstdlib>
#include <string>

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
    // The inherited path stays behind it: it may be how the target's loader
    // finds the libraries of a cross build's tree. An empty one adds nothing,
    // for an empty element would be the working directory.
    const char* const inherited = std::getenv("LD_LIBRARY_PATH");
    const bool inherits = inherited != nullptr && *inherited != '\0';
    return {"LD_LIBRARY_PATH", directory.string() + (inherits ? ":" + std::string(inherited) : "")};
}

}  // namespace vellir::testing
