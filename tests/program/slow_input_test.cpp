// blinded.png as a FIFO whose writer sends the file in pieces with pauses,
// so that each read finds only part of what it asks for; and a run stopped
// and continued again and again while it reads and then writes. However the
// input arrives, the run succeeds with the output of a plain run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "support/png_fixture.h"
#include "watched_run.h"

namespace vellir::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto pause = 1ms;

// For one scope, a write to a pipe whose reader has gone fails instead of
// ending the test: the program stops reading after the last row, before the
// end of the file.
class PipeWritesMayFail {
public:
    PipeWritesMayFail() : previous_(::signal(SIGPIPE, SIG_IGN)) { }
    PipeWritesMayFail(const PipeWritesMayFail&) = delete;
    PipeWritesMayFail& operator=(const PipeWritesMayFail&) = delete;
    ~PipeWritesMayFail() { ::signal(SIGPIPE, previous_); }

private:
    sighandler_t previous_;
};

// Opens the FIFO for writing once the program has opened it for reading.
int openWhenRead(const fs::path& fifo)
{
    int descriptor = -1;
    // Until a reader has it open, a FIFO refuses a writer that will not wait.
    pollFor([&] {
        descriptor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return descriptor >= 0 || errno != ENXIO;
    });
    if (descriptor >= 0) {
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    }
    return descriptor;
}

// Keeps the program stopped for one scope, when `stopping` is set. On a busy
// machine a program that is continued may not reach a processor before it is
// stopped again, and stopped again and again its run would stand still; so
// its turn lasts until it has run for a pause, waits for input or has ended.
class StoppedWhile {
public:
    StoppedWhile(const RunningProgram& program, bool stopping, int& stops)
        : program_(program), stopped_(stopping && program.send(SIGSTOP))
    {
        stops += stopped_ ? 1 : 0;
    }
    StoppedWhile(const StoppedWhile&) = delete;
    StoppedWhile& operator=(const StoppedWhile&) = delete;
    ~StoppedWhile()
    {
        if (!stopped_) {
            return;
        }
        const std::optional<std::chrono::nanoseconds> before = program_.runTime();
        program_.send(SIGCONT);
        if (before) {
            pollFor([&] {
                const std::optional<std::chrono::nanoseconds> now = program_.runTime();
                return !now || *now - *before >= pause || program_.asleep() || !program_.send(0);
            });
        }
    }

private:
    const RunningProgram& program_;
    bool stopped_;
};

struct SlowInput {
    const char* label;
    std::uint32_t width;
    std::uint32_t height;
    std::size_t piece;  // bytes the writer sends at a time
    bool stopping;  // whether the run is stopped and continued as it goes
    int leastStops;  // when stopping: how many stops at least make the case
};

TEST(SlowInput, GivesThePlainRunsOutput)
{
    const SlowInput cases[] = {
        {"a FIFO fed in pieces with pauses", 300, 200, 4096, false, 0},
        {"stopped and continued while it reads and writes a large image", 600, 600, 4096, true, 200},
    };
    const PipeWritesMayFail pipeWrites;
    for (const SlowInput& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes input = noisyPng(c.width, c.height);
        const ScratchDir dir;
        ASSERT_EQ(::mkfifo((dir / "blinded.png").c_str(), 0600), 0);
        int stops = 0;
        const ProcessResult result = runWatched(dir, "", [&](const RunningProgram& program) {
            const int fifo = openWhenRead(dir / "blinded.png");
            ASSERT_GE(fifo, 0) << "the program never opened blinded.png";
            // Each piece goes in while the program is stopped, so that it
            // finds just that piece when it goes on. A stopped program cannot
            // empty a full FIFO, so a piece that does not fit waits for the
            // next turn rather than block the writer for good.
            if (c.stopping) {
                ::fcntl(fifo, F_SETFL, ::fcntl(fifo, F_GETFL) | O_NONBLOCK);
            }
            for (std::size_t at = 0; at < input.size();) {
                {
                    const StoppedWhile stopped(program, c.stopping, stops);
                    const std::size_t count = std::min(c.piece, input.size() - at);
                    const ssize_t written = ::write(fifo, input.data() + at, count);
                    if (written < 0 && errno != EAGAIN) {
                        break;
                    }
                    at += written > 0 ? static_cast<std::size_t>(written) : 0;
                    std::this_thread::sleep_for(pause);
                }
                std::this_thread::sleep_for(pause);
            }
            ::close(fifo);
            // On through the write, until the program has gone.
            while (c.stopping && program.send(0)) {
                {
                    const StoppedWhile stopped(program, true, stops);
                    std::this_thread::sleep_for(pause);
                }
                std::this_thread::sleep_for(pause);
            }
        });
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(outputIn(dir), plainOutput(input));
        if (c.stopping) {
            EXPECT_GE(stops, c.leastStops);
        }
    }
}

}  // namespace
}  // namespace vellir::testing
