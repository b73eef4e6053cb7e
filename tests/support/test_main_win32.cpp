// The Windows test programs' main: GoogleTest's own, and then an end that
// waits for every thread of the program to have started, without which Wine
// may kill a program whose tests all passed (support/started_threads.h).

#include <gtest/gtest.h>

#include <cstdio>

#include "support/started_threads.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (!vellir::testing::awaitStartedThreads()) {
        std::fprintf(stderr, "a thread of the test program was still starting after 10 seconds\n");
        return 1;
    }
    return status;
}
