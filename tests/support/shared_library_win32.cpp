#include <windows.h>

#include <cstdlib>

#include "support/shared_library.h"

namespace vellir::testing {

void* openLibrary(const std::filesystem::path& path)
{
    return ::LoadLibraryA(path.string().c_str());
}

void* loadedLibrary(const std::string& name)
{
    return ::GetModuleHandleA(name.c_str());
}

void* librarySymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

// Windows searches PATH for a library last, after the program's own folder and
// the system's, so the directory goes before the PATH the child would inherit.
// The program takes only absolute folders from PATH, and to Windows a Unix
// path is a rooted one; Wine makes it absolute on the drive of the Unix root.
std::pair<std::string, std::string> librarySearchPathFirst(const std::filesystem::path& directory)
{
    const char* const inherited = std::getenv("PATH");
    return {"PATH",
            std::filesystem::absolute(directory).string() + (inherited != nullptr ? ";" + std::string(inherited) : "")};
}

}  // namespace vellir::testing
