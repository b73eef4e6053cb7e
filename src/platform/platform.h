#pragma once

// The one interface to the operating system. Each operating system has one
// implementation file, chosen by the build; nothing outside this folder
// includes a system header.

#include <cstdint>
#include <string_view>

namespace vellir::platform {

// Files. Names are zero-terminated; every transfer is one request to the system.
using FileHandle = std::intptr_t;
inline constexpr FileHandle noFile = -1;

struct FileAccess {
    bool read = false;
    bool write = false;
};

// Opens an existing file; noFile when it is missing, unreadable or a directory.
FileHandle openExistingFile(const char* name, FileAccess access);
// Creates a file, or empties an existing one; noFile on failure.
FileHandle createFile(const char* name, FileAccess access);
// One read request; the count transferred, 0 at the end of the file or on failure.
std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size);
// One write request; the count transferred, 0 on failure.
std::uint32_t writeFile(FileHandle file, const void* buffer, std::uint32_t size);
void closeFile(FileHandle file);

// Shared libraries, found by the system's usual search and never unloaded.
using LibraryHandle = void*;
// The platform's file name of the libpng shared library.
extern const std::string_view pngLibraryName;
LibraryHandle loadLibrary(const char* name);
// The address of an exported C function, or null when the library lacks it.
void* findSymbol(LibraryHandle library, const char* name);

// Faults: from this call on, a processor or system fault ends the process with
// "Error: " and the fault's name as its one line on standard output, status 1.
// Writing to a standard output whose reader has gone is no fault: the write
// fails and the process goes on.
void interceptFaults();

}  // namespace vellir::platform
