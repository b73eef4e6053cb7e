#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace vellir::testing {

// Shared libraries as the system's loader sees them, for tests that check what
// a library exports or which one a process found. One implementation per
// operating system, chosen by the build.

// Loads the library at `path`; null when the loader refuses it.
void* openLibrary(const std::filesystem::path& path);
// The library of that file name that this process has already loaded, or
// null; it takes no reference of its own.
void* loadedLibrary(const std::string& name);
// The address `library` exports under `name`, or null.
void* librarySymbol(void* library, const char* name);

// The environment entry that makes a child process search `directory` first
// for the libraries it loads by name, and then where it would search anyway.
std::pair<std::string, std::string> librarySearchPathFirst(const std::filesystem::path& directory);

}  // namespace vellir::testing
