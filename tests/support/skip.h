#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vellir::testing {

// The cause that tests/skips.txt gives for this build skipping the running
// test, or empty where it allows no such skip.
std::string listedSkipCause();

// `why` without the line ending that a probe's output brings along.
std::string skipReason(std::string why);

// The failure of a test that would skip for `why` where the list does not allow it.
std::string unlistedSkip(const std::string& why);

}  // namespace vellir::testing

// Skips the running test for `why`, the cause it has proven, where
// tests/skips.txt allows this build to skip it; fails it anywhere else, so
// that a probe that wrongly finds a cause cannot turn a test into a skip.
// Returns from the test's body, as GTEST_SKIP does.
#define VELLIR_SKIP(why)                                                                                               \
    do {                                                                                                               \
        const std::string vellirSkipWhy = ::vellir::testing::skipReason(why);                                          \
        const std::string vellirListedCause = ::vellir::testing::listedSkipCause();                                    \
        if (vellirListedCause.empty()) {                                                                               \
            FAIL() << ::vellir::testing::unlistedSkip(vellirSkipWhy);                                                  \
        }                                                                                                              \
        GTEST_SKIP() << vellirSkipWhy << " (tests/skips.txt: " << vellirListedCause << ")";                            \
    } while (false)
