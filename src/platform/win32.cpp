#include <windows.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace vellir::platform {

namespace {

HANDLE toHandle(FileHandle file)
{
    return reinterpret_cast<HANDLE>(file);
}

FileHandle fromHandle(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? noFile : reinterpret_cast<FileHandle>(handle);
}

// Others may read a file that is open for reading, but nobody else may open
// one that is open only for writing.
HANDLE openHandle(const char* name, FileAccess access, DWORD disposition)
{
    DWORD rights = 0;
    if (access.read) {
        rights |= GENERIC_READ;
    }
    if (access.write) {
        rights |= GENERIC_WRITE;
    }
    const DWORD sharing = access.read ? FILE_SHARE_READ : 0;
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open, which is
    // what refuses a directory as input.
    return ::CreateFileA(name, rights, sharing, nullptr, disposition, 0, nullptr);
}

}  // namespace

FileHandle openExistingFile(const char* name, FileAccess access)
{
    return fromHandle(openHandle(name, access, OPEN_EXISTING));
}

FileHandle createFile(const char* name, FileAccess access)
{
    return fromHandle(openHandle(name, access, CREATE_ALWAYS));
}

// A failed transfer leaves the count at zero, which callers see as a short
// transfer. For a disk file one call moves the whole count, so there is
// nothing to repeat.
std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size)
{
    DWORD count = 0;
    ::ReadFile(toHandle(file), buffer, size, &count, nullptr);
    return count;
}

std::uint32_t writeFile(FileHandle file, const void* buffer, std::uint32_t size)
{
    DWORD count = 0;
    ::WriteFile(toHandle(file), buffer, size, &count, nullptr);
    return count;
}

bool closeFile(FileHandle file)
{
    return ::CloseHandle(toHandle(file)) != 0;
}

// The standard streams are handles that the system keeps apart; a file that
// the process opens never takes a closed one's place, so there is nothing to do.
void openStandardStreams()
{
}

const std::string_view pngLibraryName = "libpng.dll";

// A bare name is looked for in the working directory too, after the
// program's folder and the system's and before PATH. Once a DLL directory is
// set, the search leaves the working directory out and keeps the rest. The
// empty name that Windows takes for that, Wine takes for none and keeps the
// working directory; the system folder, searched anyway, does it on both.
// SetDefaultDllDirectories would leave out PATH as well, where a user may
// keep libpng.dll.
bool leaveWorkingDirectoryOutOfLibrarySearch()
{
    std::array<wchar_t, MAX_PATH> system {};
    const UINT length = ::GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
    return length > 0 && length < system.size() && ::SetDllDirectoryW(system.data()) != 0;
}

LibraryHandle loadLibrary(const char* name)
{
    return ::LoadLibraryA(name);
}

void* findSymbol(LibraryHandle library, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

namespace {

// Each report is one complete line from static text, written by one WriteFile
// straight to the standard output handle: after a fault neither the heap nor
// the C library's buffers can be trusted. The line ends as text-mode output
// would end it.
struct FaultReport {
    const char* line;
    DWORD length;
};

template <std::size_t N>
constexpr FaultReport report(const char (&line)[N])
{
    return {line, static_cast<DWORD>(N - 1)};
}

constexpr FaultReport integerDivide = report("Error: Integer Divide by Zero\r\n");
constexpr FaultReport floatDivide = report("Error: Float Divide by Zero\r\n");
constexpr FaultReport accessViolation = report("Error: Access Violation\r\n");
constexpr FaultReport stackOverflow = report("Error: Stack Overflow\r\n");
constexpr FaultReport otherFault = report("Error: Win32 Exception\r\n");

// Room that stays on the thread's stack after an overflow, for the system's
// dispatch and the filter below.
constexpr ULONG stackReserve = 64 * 1024;

FaultReport classify(DWORD code)
{
    switch (code) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return integerDivide;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return floatDivide;
    case EXCEPTION_ACCESS_VIOLATION: return accessViolation;
    case EXCEPTION_STACK_OVERFLOW: return stackOverflow;
    default: return otherFault;
    }
}

[[noreturn]] void reportAndExit(FaultReport line)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.line, line.length, &written, nullptr);
    // Nothing of the broken process runs any more: no exit handlers, no destructors.
    ::TerminateProcess(::GetCurrentProcess(), 1);
    ::ExitProcess(1);
}

// Only exceptions that nothing handled reach this filter, so the C++
// exceptions that the program throws and catches never count as faults.
LONG WINAPI onUnhandledFault(EXCEPTION_POINTERS* fault)
{
    reportAndExit(classify(fault->ExceptionRecord->ExceptionCode));
}

// A stack overflow is reported as soon as it is raised, before the system
// looks along the stack for a handler: under 64-bit Wine 8 that search runs
// in what little stack the overflow left, overflows again and ends the
// process without a word, with status 0. Nothing in the program handles an
// overflow, so reporting it first changes no outcome; every other exception
// goes on to the search.
LONG WINAPI onRaisedException(EXCEPTION_POINTERS* fault)
{
    if (fault->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        reportAndExit(stackOverflow);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// The C library's abort, reached for example by an uncaught C++ exception,
// raises no system exception; it is reported as any other fault.
extern "C" void onAbort(int)
{
    reportAndExit(otherFault);
}

}  // namespace

void interceptFaults()
{
    // Failures are reported on standard output, never in a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ULONG reserve = stackReserve;
    ::SetThreadStackGuarantee(&reserve);
    ::SetUnhandledExceptionFilter(onUnhandledFault);
    ::AddVectoredExceptionHandler(1, onRaisedException);
    std::signal(SIGABRT, onAbort);
}

// Windows has no soft CPU-time limit: a job's time limit ends the process
// outright, and there is nothing to hold off.
void holdCpuTimeLimit()
{
}

}  // namespace vellir::platform
