// A Windows test program, with the test programs' own main, whose one test
// leaves a thread that starts a second after the test has ended. A loader
// callback of its own, which runs in that thread as it starts and before the
// count of started threads that the main waits on, says so on standard
// output: the line comes only from a program that waited.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<DWORD> lateThreadId {0};

void NTAPI onThreadEvent(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH && ::GetCurrentThreadId() == lateThreadId) {
        constexpr char line[] = "the late thread started\n";
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line, sizeof line - 1, &written, nullptr);
    }
}

// The loader calls the callbacks in the order of their sections' names, so
// this one comes before that of .CRT$XLV, which counts the thread as started.
extern "C" const PIMAGE_TLS_CALLBACK vellirLateThreadEvents __attribute__((section(".CRT$XLU"), used)) = onThreadEvent;

DWORD WINAPI idle(LPVOID)
{
    return 0;
}

DWORD WINAPI resumeLater(LPVOID thread)
{
    ::Sleep(1000);
    ::ResumeThread(static_cast<HANDLE>(thread));
    return 0;
}

TEST(LateThread, StartsASecondAfterTheTestEnds)
{
    DWORD id = 0;
    // Its handle stays open for the resumer, for as long as the process lasts.
    const HANDLE late = ::CreateThread(nullptr, 0, idle, nullptr, CREATE_SUSPENDED, &id);
    ASSERT_NE(late, nullptr);
    lateThreadId = id;
    const HANDLE resumer = ::CreateThread(nullptr, 0, resumeLater, late, 0, nullptr);
    ASSERT_NE(resumer, nullptr);
    ::CloseHandle(resumer);
}

}  // namespace
