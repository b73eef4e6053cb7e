// A File over a pipe, fed or drained by another thread in pieces with pauses
// while a signal interrupts the waiting transfer now and then: a short count
// or an interruption is neither the end of the file nor a failure, so each
// transfer still moves its whole count, and only the end of the data or a
// real failure makes it fall short.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "file_fixture.h"
#include "stream/file.h"
#include "support/by_label.h"
#include "support/failure_of.h"

namespace vellir::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto pause = 2ms;

extern "C" void ignoreSignal(int)
{
}

// For one scope, SIGUSR1 interrupts a waiting system call instead of
// restarting it, and a write to a pipe without readers fails instead of
// ending the process.
class InterruptingSignal {
public:
    InterruptingSignal()
    {
        struct sigaction action { };
        action.sa_handler = ignoreSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &previousUsr1_);
        struct sigaction ignore { };
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previousPipe_);
    }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;
    ~InterruptingSignal()
    {
        ::sigaction(SIGUSR1, &previousUsr1_, nullptr);
        ::sigaction(SIGPIPE, &previousPipe_, nullptr);
    }

private:
    struct sigaction previousUsr1_ { };
    struct sigaction previousPipe_ { };
};

// A pipe whose one end a File opens by name; the test keeps the other end.
struct Pipe {
    std::array<int, 2> ends {-1, -1};

    Pipe() { EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0); }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        for (const int end : ends) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }

    static std::string nameOf(int end) { return "/proc/self/fd/" + std::to_string(end); }
    // Opens the reading end as a File and lets go of the test's descriptor for it.
    void openReader(File& file) { openEnd(file, 0, readAccess); }
    void openWriter(File& file) { openEnd(file, 1, writeAccess); }
    void closeEnd(std::size_t which)
    {
        ::close(ends[which]);
        ends[which] = -1;
    }

private:
    void openEnd(File& file, std::size_t which, std::uint32_t mode)
    {
        file.open(nameOf(ends[which]), mode);
        closeEnd(which);
    }
};

// Feeds `bytes` into the pipe `pieces` at a time, interrupting `reader` after
// each piece, then closes the pipe, which the reader sees as the end.
void feed(Pipe& pipe, const Bytes& bytes, std::size_t piece, pthread_t reader)
{
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t count = std::min(piece, bytes.size() - at);
        EXPECT_EQ(::write(pipe.ends[1], bytes.data() + at, count), static_cast<ssize_t>(count));
        std::this_thread::sleep_for(pause);
        ::pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(pause);
    }
    pipe.closeEnd(1);
}

struct PipeReadCase {
    const char* label;
    std::size_t sent;  // bytes the writer sends before it closes the pipe
    std::size_t piece;  // how many at a time
    std::size_t request;  // one transfer of this many
};

std::ostream& operator<<(std::ostream& out, const PipeReadCase& c)
{
    return out << c.label;
}

class PipeRead : public ::testing::TestWithParam<PipeReadCase> { };

// read gives the whole request, or what came before the end; readFully gives
// the whole request or raises, with what came in the buffer.
TEST_P(PipeRead, TakesEveryPieceUntilTheCountOrTheEnd)
{
    const PipeReadCase& c = GetParam();
    const InterruptingSignal interrupting;
    const Bytes sent = patternBytes(c.sent);
    const std::size_t wanted = std::min(c.sent, c.request);
    for (const bool fully : {false, true}) {
        SCOPED_TRACE(fully ? "readFully" : "read");
        Pipe pipe;
        File file;
        pipe.openReader(file);
        std::thread writer(feed, std::ref(pipe), std::cref(sent), c.piece, ::pthread_self());
        Bytes received(c.request, 0);
        if (!fully) {
            EXPECT_EQ(file.read(std::as_writable_bytes(std::span(received))), wanted);
        } else {
            EXPECT_EQ(failureOf([&] { file.readFully(received.data(), static_cast<std::uint32_t>(c.request)); }),
                      wanted == c.request ? "no error" : "ReadError: not enough data in stream");
        }
        writer.join();
        EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(wanted), received.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, PipeRead,
                         ::testing::Values(PipeReadCase {"oneByteAtATime", 24, 1, 24},
                                           PipeReadCase {"unevenPieces", 5000, 777, 5000},
                                           PipeReadCase {"endBeforeTheCount", 30, 7, 64},
                                           PipeReadCase {"moreThanAsked", 90, 10, 45}),
                         ByLabel {});

// A write larger than the pipe holds waits for its reader. A reader that
// drains it slowly, interrupting the writer now and then, gets every byte in
// order; one that goes away in the middle is a real failure, not a short
// count to wait out.
TEST(PipeWrite, GoesOnUntilTheCountOrAFailure)
{
    const InterruptingSignal interrupting;
    const Bytes sent = patternBytes(1 << 20);
    for (const bool readerStays : {true, false}) {
        SCOPED_TRACE(readerStays ? "a slow reader" : "a reader that goes");
        Pipe pipe;
        File file;
        pipe.openWriter(file);
        Bytes received;
        std::thread reader([&, writer = ::pthread_self()] {
            std::array<std::uint8_t, 64 * 1024> buffer {};
            ssize_t count = 0;
            while ((count = ::read(pipe.ends[0], buffer.data(), buffer.size())) > 0) {
                received.insert(received.end(), buffer.begin(), buffer.begin() + count);
                if (!readerStays) {
                    pipe.closeEnd(0);
                    return;
                }
                std::this_thread::sleep_for(pause);
                ::pthread_kill(writer, SIGUSR1);
            }
        });
        EXPECT_EQ(failureOf([&] { file.writeFully(sent.data(), static_cast<std::uint32_t>(sent.size())); }),
                  readerStays ? "no error" : "WriteError: unable to write to stream");
        // The reader that stays reads on to the end of the file.
        file.close();
        reader.join();
        if (readerStays) {
            EXPECT_EQ(received, sent);
        }
    }
}

}  // namespace
}  // namespace vellir::testing
