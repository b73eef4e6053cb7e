#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault_lines.h"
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

namespace {

// A text that the system copies into a buffer of the caller's: asked first
// with none, the call gives the size it needs, its ending zero counted; empty
// when the system has none to give.
template <typename Copy>
std::wstring systemText(Copy copy)
{
    std::wstring text(copy(nullptr, 0), L'\0');
    const std::size_t length = copy(text.data(), text.size());
    text.resize(length < text.size() ? length : 0);
    return text;
}

// A 32-bit program on 64-bit Windows is given System32 too, which the system
// then redirects to SysWOW64, the folder of its 32-bit libraries.
std::wstring systemFolder()
{
    return systemText(
        [](wchar_t* buffer, std::size_t size) { return ::GetSystemDirectoryW(buffer, static_cast<UINT>(size)); });
}

std::wstring environmentVariable(const wchar_t* name)
{
    return systemText([name](wchar_t* buffer, std::size_t size) {
        return ::GetEnvironmentVariableW(name, buffer, static_cast<DWORD>(size));
    });
}

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The folder of the program's own file, with its last separator, so that a
// drive's root stays one ("C:\"); empty when the system gives none.
std::wstring programFolder()
{
    std::wstring file(MAX_PATH, L'\0');
    DWORD length = 0;
    // A name that fills the buffer may have been cut short.
    while ((length = ::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()))) == file.size()) {
        file.resize(2 * file.size());
    }
    file.resize(length);
    const auto separator = std::find_if(file.rbegin(), file.rend(), isSeparator);
    return {file.begin(), separator.base()};
}

bool isDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// A folder whose place does not hang on the working directory: below a
// drive's root ("C:\tools") or on a network share ("\\server\share"). A
// relative ("." or "tools"), empty, drive-relative ("C:tools") or rooted
// ("\tools", on the working directory's drive) one does.
bool isAbsolute(std::wstring_view folder)
{
    const bool drive = folder.size() >= 3 && isDriveLetter(folder[0]) && folder[1] == L':' && isSeparator(folder[2]);
    const bool share = folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1]);
    return drive || share;
}

// Where a library is looked for, in order: the program's folder, the system
// folder, then the folders on PATH, each only if it is absolute. The working
// directory is none of them, and "." or an empty entry on PATH, which would
// stand for it, is left out.
std::vector<std::wstring> libraryFolders()
{
    std::vector<std::wstring> folders {programFolder(), systemFolder()};
    const std::wstring path = environmentVariable(L"PATH");
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::erase_if(folders, [](const std::wstring& folder) { return !isAbsolute(folder); });
    return folders;
}

std::wstring wideName(const char* name)
{
    // The count includes the ending zero, which the string keeps apart.
    const int count = ::MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(count - 1, 0)), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), count);
    return wide;
}

}  // namespace

// loadLibrary finds the library by full paths of its own, but the system still
// looks for what it and the library load by a bare name later, where the
// working directory comes before PATH. Once a DLL directory is set, that search
// leaves the working directory out and keeps the rest. The empty name that
// Windows takes for that, Wine takes for none and keeps the working directory;
// the system folder, searched anyway, does it on both.
bool leaveWorkingDirectoryOutOfLibrarySearch()
{
    const std::wstring system = systemFolder();
    return !system.empty() && ::SetDllDirectoryW(system.c_str()) != 0;
}

// The first file of that name in libraryFolders(), loaded by its full path:
// one that does not load is not passed over for another. Its own imports are
// looked for in its folder first, where a library installed with them keeps
// them.
LibraryHandle loadLibrary(const char* name)
{
    const std::wstring file = wideName(name);
    for (std::wstring candidate : libraryFolders()) {
        if (!isSeparator(candidate.back())) {
            candidate += L'\\';
        }
        candidate += file;
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return ::LoadLibraryExW(candidate.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    return nullptr;
}

void* findSymbol(LibraryHandle library, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

namespace {

// The thread that makes the run's one report, 0 (no thread's number) until
// one begins; taken without a lock, so that a fault's handler may take it.
std::atomic<DWORD> reporter {0};

// Whether this thread makes the run's one report: the first to ask does,
// and asks again in the middle of it when it faults there.
bool mayReport()
{
    const DWORD self = ::GetCurrentThreadId();
    DWORD first = 0;
    return reporter.compare_exchange_strong(first, self) || first == self;
}

}  // namespace

// The reporting thread ends the whole process.
void claimReport()
{
    if (mayReport()) {
        return;
    }
    for (;;) {
        ::Sleep(INFINITE);
    }
}

namespace {

// Each report is one complete line, written by one WriteFile straight to the
// standard output handle: after a fault neither the heap nor the C library's
// buffers can be trusted. The line ends as text-mode output would end it.
constexpr FaultLines lines = faultLines("\r\n");

// Room that stays on the thread's stack after an overflow, for the system's
// dispatch and the filter below.
constexpr ULONG stackReserve = 64 * 1024;

Fault classify(DWORD code)
{
    switch (code) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return Fault::integerDivide;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return Fault::floatDivide;
    case EXCEPTION_ACCESS_VIOLATION: return Fault::accessViolation;
    case EXCEPTION_STACK_OVERFLOW: return Fault::stackOverflow;
    default: return Fault::other;
    }
}

[[noreturn]] void reportAndExit(Fault fault)
{
    claimReport();
    const FaultLine& line = lineOf(lines, fault);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.text.data(), static_cast<DWORD>(line.length), &written,
                nullptr);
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

// Where the report of a stack overflow runs. What the overflow leaves of the
// thread's stack may be a page or less (64-bit Wine 10 keeps no guarantee
// for it), too little for the calls that write the line: Wine ends a thread
// whose next exception finds no room, with status 1 and no line.
alignas(16) std::byte overflowReportStack[64 * 1024];

[[noreturn]] void reportStackOverflow()
{
    reportAndExit(Fault::stackOverflow);
}

// A stack overflow is reported as soon as it is raised, before the system
// looks along the stack for a handler: under 64-bit Wine 8 that search runs
// in what little stack the overflow left, overflows again and ends the
// process without a word, with status 0. The thread goes on at the report,
// on a stack of its own, as if called there from a frame aligned to 16 bytes
// with room above for the 32 bytes that a 64-bit callee may keep its
// arguments in. Nothing in the program handles an overflow, so reporting it
// first changes no outcome; every other exception goes on to the search.
// That stack is the reporting thread's alone: a thread that overflows while
// another reports stays in this handler, where no call fits, until the
// process ends.
LONG WINAPI onRaisedException(EXCEPTION_POINTERS* fault)
{
    if (fault->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    if (!mayReport()) {
        for (;;) {
            YieldProcessor();
        }
    }
    constexpr std::size_t callerRoom = 64;
    const auto top = reinterpret_cast<std::uintptr_t>(std::end(overflowReportStack)) - callerRoom - sizeof(void*);
    const auto report = reinterpret_cast<std::uintptr_t>(&reportStackOverflow);
#ifdef _WIN64
    fault->ContextRecord->Rsp = top;
    fault->ContextRecord->Rip = report;
#else
    fault->ContextRecord->Esp = top;
    fault->ContextRecord->Eip = report;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The C library's abort, reached for example by an uncaught C++ exception,
// raises no system exception; it is reported as any other fault.
extern "C" void onAbort(int)
{
    reportAndExit(Fault::other);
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
