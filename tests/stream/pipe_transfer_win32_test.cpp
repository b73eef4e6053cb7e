// On Windows a File's transfer is one ReadFile or WriteFile: for a disk file
// that call already moves the whole count, and blinded.png cannot be a pipe
// there. So from a pipe that holds three bytes and still has a writer, a
// request for eight takes the three and returns, where a retrying loop
// would wait for bytes that never come.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>

#include "stream/file.h"
#include "support/bytes.h"
#include "support/deadline.h"
#include "support/failure_of.h"
#include "support/fed_pipe.h"

namespace vellir::testing {
namespace {

TEST(Transfer, OneRequestPerTransfer)
{
    FedPipe pipe;
    File file(pipe.name(), readAccess);
    // A retrying implementation blocks for good; the deadline ends the process
    // instead, which the test run reports as a failure.
    const Deadline deadline(std::chrono::seconds(10));

    pipe.feed("abc");
    std::array<std::byte, 8> buffer {};
    EXPECT_EQ(file.read(buffer), 3U);

    pipe.feed("xyz");
    std::array<std::uint8_t, 8> exact {};
    EXPECT_EQ(failureOf([&] { file.readFully(exact.data(), 8); }), "ReadError: not enough data in stream");
    EXPECT_EQ((Bytes(exact.begin(), exact.begin() + 3)), (Bytes {'x', 'y', 'z'}));
}

}  // namespace
}  // namespace vellir::testing
