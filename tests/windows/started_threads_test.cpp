/*
 * Checks that unstartedThreads counts a suspended thread until it runs, and that a separate probe
 * program exits with status 0 after reporting its late thread.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/started_threads.h"

namespace vellir::testing {

namespace {

// Both events are manual-reset and start unsignalled, so a set made before the matching wait is
// not lost. Nothing here closes the handles; the test does.
struct Signals {
    HANDLE running = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

DWORD WINAPI runUntilFinished(LPVOID parameter)
{
    const auto* signals = static_cast<const Signals*>(parameter);
    ::SetEvent(signals->running);
    ::WaitForSingleObject(signals->finish, INFINITE);
    return 0;
}

TEST(StartedThreads, AThreadCountsAsStartedOnceItRuns)
{
    ASSERT_EQ(unstartedThreads(), 0);
    Signals signals;
    // Suspended creation keeps the count at 1 regardless of scheduling. The thread uses this
    // stack's signals, so it must be waited for before the test returns.
    const HANDLE thread = ::CreateThread(nullptr, 0, runUntilFinished, &signals, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(unstartedThreads(), 1);
    ::ResumeThread(thread);
    ::WaitForSingleObject(signals.running, INFINITE);
    // The thread is still blocked on finish, so zero here reflects its start, not its exit.
    EXPECT_EQ(unstartedThreads(), 0);
    ::SetEvent(signals.finish);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    EXPECT_TRUE(awaitStartedThreads());
    ::CloseHandle(signals.running);
    ::CloseHandle(signals.finish);
}

// The test programs' main ends only once every thread has started, however
// late: a program that ended first would never hear from the late thread.
TEST(StartedThreads, TheProgramEndsOnlyOnceALateThreadHasStarted)
{
    const ProcessResult run = runProcess(VELLIR_LATE_THREAD_PROBE);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("the late thread started\n"), std::string::npos) << run.out;
}

}  // namespace

}  // namespace vellir::testing
