#include <windows.h>

#include <psapi.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "support/process.h"

namespace vellir::testing {

namespace {

// Closes a handle when it goes; the null and invalid values are no handle.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) { }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return handle_; }
    void reset(HANDLE handle = nullptr)
    {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// A pipe whose writing end the child inherits and whose reading end it does not.
struct Pipe {
    Handle read;
    Handle write;

    Pipe()
    {
        SECURITY_ATTRIBUTES inherited {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        read.reset(readEnd);
        write.reset(writeEnd);
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }
};

// Reads the pipe to its end as text, as a Windows program reading in text mode
// would: the CR LF that ends each line of text-mode output comes as LF.
void readAll(HANDLE pipe, std::string& sink)
{
    std::array<char, 4096> buffer;
    DWORD count = 0;
    while (::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) && count > 0) {
        sink.append(buffer.data(), count);
    }
    std::string text;
    for (std::size_t i = 0; i < sink.size(); ++i) {
        if (!(sink[i] == '\r' && i + 1 < sink.size() && sink[i + 1] == '\n')) {
            text += sink[i];
        }
    }
    sink = std::move(text);
}

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only where they precede a quote.
void appendQuoted(std::string& line, const std::string& argument)
{
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

bool sameName(const std::string& entry, const std::string& name)
{
    return entry.size() > name.size() && entry[name.size()] == '='
        && ::_strnicmp(entry.c_str(), name.c_str(), name.size()) == 0;
}

// The inherited environment with `overrides` set on top, as the block
// CreateProcess takes: NAME=value strings, each ended by a zero, then one more.
std::string environmentBlock(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    std::vector<std::string> entries;
    char* const inherited = ::GetEnvironmentStringsA();
    for (const char* entry = inherited; *entry != '\0'; entry += std::strlen(entry) + 1) {
        entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsA(inherited);
    for (const auto& [name, value] : overrides) {
        std::erase_if(entries, [&](const std::string& entry) { return sameName(entry, name); });
        entries.push_back(name + "=" + value);
    }
    std::string block;
    for (const std::string& entry : entries) {
        block += entry;
        block += '\0';
    }
    block += '\0';
    return block;
}

// The job that every child joins. Its one handle is never closed: the system
// closes it when this process ends, however it ends, and the job's children end
// with it, so that a child hung when CTest ends a test program at its time
// limit does not outlive the test.
HANDLE childrenJob()
{
    static const HANDLE job = [] {
        const HANDLE made = ::CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made == nullptr
            || !::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            throw std::runtime_error("cannot make the job of the test's children");
        }
        return made;
    }();
    return job;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options)
{
    Pipe out;
    Pipe err;
    if (options.outputReaderGone) {
        // The reading end goes before the child exists, so its first write
        // meets a pipe without readers; what is left to collect is nothing.
        out.read.reset();
    }
    SECURITY_ATTRIBUTES inherited {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle input(
        ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr));

    std::string commandLine;
    appendQuoted(commandLine, program.string());
    for (const std::string& argument : arguments) {
        commandLine += ' ';
        appendQuoted(commandLine, argument);
    }
    std::string environment = environmentBlock(options.environment);
    const std::string directory = options.workingDirectory.string();

    STARTUPINFOA startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = out.write.get();
    startup.hStdError = err.write.get();
    PROCESS_INFORMATION child {};
    // Suspended until it is in the job, so that nothing it starts escapes the job either.
    if (!::CreateProcessA(program.string().c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                          environment.data(), directory.empty() ? nullptr : directory.c_str(), &startup, &child)) {
        // The system's error code tells a program that cannot be started
        // from a start that Wine's loader failed (an internal error).
        throw std::runtime_error("CreateProcess failed for " + program.string() + ": error "
                                 + std::to_string(::GetLastError()));
    }
    const Handle process(child.hProcess);
    const Handle thread(child.hThread);
    if (!::AssignProcessToJobObject(childrenJob(), process.get())) {
        ::TerminateProcess(process.get(), 1);
        throw std::runtime_error("cannot put " + program.string() + " in the job of the test's children");
    }
    ::ResumeThread(thread.get());
    // Only the child holds the writing ends now, so each pipe ends when it exits.
    out.write.reset();
    err.write.reset();

    ProcessResult result;
    std::thread errReader([&] { readAll(err.read.get(), result.err); });
    if (out.read.get() != nullptr) {
        readAll(out.read.get(), result.out);
    }
    errReader.join();
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.get(), &exitCode);
    result.status = static_cast<int>(exitCode);
    PROCESS_MEMORY_COUNTERS memory {};
    if (::GetProcessMemoryInfo(process.get(), &memory, sizeof(memory))) {
        result.peakMemoryKiB = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
    return result;
}

}  // namespace vellir::testing
