#pragma once

// The one interface to the operating system. Each operating system has one
// implementation file, chosen by the build; nothing outside this folder
// includes a system header.

#include <cstdint>
#include <string_view>

namespace vellir::platform {

// Files. Names are zero-terminated. A transfer moves the whole count asked
// for unless the end of the file comes first or the system refuses it; the
// system calls beneath one transfer may be several.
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
// Reads `size` bytes; a smaller count only at the end of the file or on failure.
std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size);
// Writes `size` bytes; a smaller count only on failure.
std::uint32_t writeFile(FileHandle file, const void* buffer, std::uint32_t size);
// Releases the handle in every case; false when the system reports that the
// close failed, which may mean that written data never reached the file.
bool closeFile(FileHandle file);

// Shared libraries, never unloaded, and never looked for in the working
// directory, so that a library planted beside the input never runs.
using LibraryHandle = void*;
// The platform's file name of the libpng shared library.
extern const std::string_view pngLibraryName;
// Takes the working directory out of the search that the system makes for
// what is loaded by a bare name; false when the system refuses. Called before
// the first load; POSIX never searches there.
bool leaveWorkingDirectoryOutOfLibrarySearch();
// POSIX: the dynamic loader's usual search. Windows: the program's folder,
// the system folder, then PATH's absolute folders, each by full path.
LibraryHandle loadLibrary(const char* name);
// The address of an exported C function, or null when the library lacks it.
void* findSymbol(LibraryHandle library, const char* name);

// Standard streams: from this call on, the three standard streams have
// handles, so that no file the process opens can take the place of one that
// was closed when it started. Made before anything else is opened.
void openStandardStreams();

// Faults: from this call on, a processor or system fault ends the process with
// "Error: " and the fault's name as its one line on standard output, status 1;
// so does passing the soft CPU-time limit, as "Win32 Exception".
// Writing to a standard output whose reader has gone, or past the file-size
// limit, is no fault: the write fails and the process goes on.
void interceptFaults();

// The run's one report, of an error or of a fault: the first thread to call
// this goes on to write it, and so does that thread when it calls again (a
// fault in the middle of its own report); any other thread that calls it,
// then or later, waits here until the process ends. Safe in a signal handler.
void claimReport();

// From this call on, passing the soft CPU-time limit no longer ends the
// process: made as the run's one report begins, so that the limit cannot put
// a line of its own in place of that report or after it.
void holdCpuTimeLimit();

}  // namespace vellir::platform
