#include <windows.h>

#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "support/started_threads.h"

namespace vellir::testing {

namespace {

// The threads other than the first that the loader has attached and not yet detached.
std::atomic<int> attachedThreads {0};

void NTAPI onThreadEvent(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH) {
        ++attachedThreads;
    } else if (reason == DLL_THREAD_DETACH) {
        --attachedThreads;
    }
}

// The loader calls the program's TLS callbacks in each thread as it starts and
// as it ends; theirs is the one place where a thread is known to have started.
extern "C" const PIMAGE_TLS_CALLBACK vellirThreadEvents __attribute__((section(".CRT$XLV"), used)) = onThreadEvent;

int threadsOfThisProcess()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("CreateToolhelp32Snapshot failed");
    }
    int count = 0;
    THREADENTRY32 entry {};
    entry.dwSize = sizeof(entry);
    for (BOOL found = ::Thread32First(snapshot, &entry); found; found = ::Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
    }
    ::CloseHandle(snapshot);
    return count;
}

}  // namespace

int unstartedThreads()
{
    // The first thread is never attached: the process starts with it.
    return threadsOfThisProcess() - 1 - attachedThreads;
}

bool awaitStartedThreads()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (unstartedThreads() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        ::Sleep(1);
    }
    return true;
}

}  // namespace vellir::testing
