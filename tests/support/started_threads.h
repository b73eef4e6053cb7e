#pragma once

// Windows only. Under Wine 8 a process that ends while one of its threads is
// still starting dies by SIGSEGV after its work is done (doc/windows.md), and
// GoogleTest starts such a thread at a thread's first trace, skip, failure or
// fatal-failure check, to watch that thread end, and never waits for it. A
// thread counts as started once the loader has attached it, in the thread
// itself, before any of its own code runs.

namespace vellir::testing {

// The threads of this process that exist but have not been attached yet.
int unstartedThreads();

// Waits until unstartedThreads() is 0, for 10 seconds at most: whether it came to 0.
bool awaitStartedThreads();

}  // namespace vellir::testing
