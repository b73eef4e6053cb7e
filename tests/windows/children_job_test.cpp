#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Ends the process and closes its handle when it goes, whatever the test found.
struct EndedProcess {
    explicit EndedProcess(HANDLE process) : handle(process) { }
    EndedProcess(const EndedProcess&) = delete;
    EndedProcess& operator=(const EndedProcess&) = delete;
    ~EndedProcess()
    {
        ::TerminateProcess(handle, 1);
        ::CloseHandle(handle);
    }

    HANDLE handle;
};

DWORD childOf(DWORD parent)
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry {};
    entry.dwSize = sizeof(entry);
    DWORD child = 0;
    for (BOOL found = ::Process32First(snapshot, &entry); found && child == 0;
         found = ::Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent) {
            child = entry.th32ProcessID;
        }
    }
    ::CloseHandle(snapshot);
    return child;
}

// A test program that is ended abruptly, as CTest ends one at its time limit,
// while the child it started hangs, must take that child with it.
TEST(ChildrenJob, AChildEndsWithTheTestProgramThatStartedIt)
{
    const std::string eventName = "vellir-job-probe-" + std::to_string(::GetCurrentProcessId());
    const HANDLE running = ::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(running, nullptr);
    std::string commandLine = "\"" VELLIR_JOB_PROBE "\" hold " + eventName;
    STARTUPINFOA startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started {};
    ASSERT_TRUE(::CreateProcessA(VELLIR_JOB_PROBE, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &started));
    ::CloseHandle(started.hThread);
    const EndedProcess holder(started.hProcess);
    // A holder that ends, having failed to start its child, fails the test at once.
    const std::array<HANDLE, 2> awaited {running, holder.handle};
    ASSERT_EQ(::WaitForMultipleObjects(2, awaited.data(), FALSE, 20000), WAIT_OBJECT_0)
        << "the hanging child never ran";
    ::CloseHandle(running);
    const HANDLE hungHandle = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, childOf(started.dwProcessId));
    ASSERT_NE(hungHandle, nullptr);
    const EndedProcess hung(hungHandle);

    ASSERT_TRUE(::TerminateProcess(holder.handle, 1));
    EXPECT_EQ(::WaitForSingleObject(hung.handle, 5000), WAIT_OBJECT_0)
        << "the child still runs 5 s after the test program that started it was ended";
}

}  // namespace
