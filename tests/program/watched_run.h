#pragma once

// Whole runs of the program in surroundings that a plain run does not give:
// closed standard streams, limits set by prlimit, no devices, a process that
// the test signals while it runs. POSIX only, like what they test.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/bytes.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace vellir::testing {

// A PNG of `width` × `height` random RGB pixels: it compresses badly, so
// reading and writing it take many pieces.
Bytes noisyPng(std::uint32_t width, std::uint32_t height);

// Asks `done` every millisecond until it holds, for 30 seconds at most:
// whether it came to hold. For what another process does in its own time.
bool pollFor(const std::function<bool()>& done);

// Copies `input` into `dir` as blinded.png and runs the program there.
ProcessResult runOn(const ScratchDir& dir, const Bytes& input);

// The bytes of blah.png in `dir`; a test failure and no bytes when there is none.
Bytes outputIn(const ScratchDir& dir);

// What a plain run makes of `input`: the bytes of its blah.png.
Bytes plainOutput(const Bytes& input);

// Runs the program under `prlimit`, with files limited to `limit` bytes.
ProcessResult runWithFileSizeLimit(const ScratchDir& dir, std::size_t limit);

// The program's process while it runs, reached through a pidfd, so that no
// signal can reach another process that has been given its number since.
class RunningProgram {
public:
    RunningProgram(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) { }

    // Sends `signal`; false once the process is gone.
    bool send(int signal) const;
    // Whether the process holds `path` open.
    bool holdsOpen(const std::filesystem::path& path) const;
    // What the process's `descriptor` leads to; empty when it is closed.
    std::filesystem::path openFile(int descriptor) const;
    // How long its main thread has run on a processor, as the kernel counts
    // it; nothing once the process is gone or where the kernel does not say.
    std::optional<std::chrono::nanoseconds> runTime() const;
    // Whether its main thread is asleep in a call, such as a read that waits for input.
    bool asleep() const;

private:
    // The text of its /proc file `name`; empty once the process is gone.
    std::string procFile(const char* name) const;

    int pid_;
    int pidfd_;
};

// Called on a thread of its own once the program runs; the run is over when
// both the program and the watcher are.
using Watcher = std::function<void(const RunningProgram&)>;

// The devices a run finds: the machine's, or none at all, as in a bare chroot
// or sandbox: an empty file system mounted over /dev in a mount namespace of
// the run's own, which needs the right to mount.
enum class Devices { machine, none };

// Why runs without devices cannot be made here; empty when they can.
std::string whyNoRunWithoutDevices();

// Runs the shell command `script` in `dir`, with the words that start the
// program as its "$@", such as `exec prlimit --nofile=3 "$@"`.
ProcessResult runScript(const ScratchDir& dir, const std::string& script, Devices devices = Devices::machine);

// Runs the program in `dir` through the shell, which applies `redirections`
// (such as ">&-") as it becomes the program, and hands its process to
// `watch`, if any. A watcher relies on the program still running when it
// starts, for a program that has ended may be gone before it can be reached.
// `launcher`, if given, is the words of a program of the build machine that
// starts the program in the same process, such as `/usr/bin/prlimit --cpu=1`.
ProcessResult runWatched(const ScratchDir& dir, const std::string& redirections, const Watcher& watch,
                         Devices devices = Devices::machine, const std::string& launcher = "");

}  // namespace vellir::testing
