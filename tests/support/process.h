#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vellir::testing {

struct ProcessResult {
    // The exit status, or -1 when a signal ended the process. Windows has no
    // signals: there an exception that ends the process leaves its code as the status.
    int status = -1;
    int signal = 0;  // the signal that ended it, if any
    std::string out;
    std::string err;
    // The most resident memory it held at any time, or 0 where the system keeps
    // no account of a finished process (Wine does not).
    long peakMemoryKiB = 0;
};

struct ProcessOptions {
    std::filesystem::path workingDirectory;  // empty: the current one
    std::vector<std::pair<std::string, std::string>> environment;  // set on top of the inherited one
    bool outputReaderGone = false;  // standard output is a pipe that nobody reads: writes to it fail
};

// Runs `program`, one of the build's own, with `arguments` as a child
// process, with no standard input, and collects its exit status, both output
// streams and its peak memory. A cross build starts it as CTest starts the
// test programs, through the emulator that runs the target's programs here,
// and hands the environment of `options` to the program, not the emulator.
// One implementation per operating system, chosen by the build. Windows
// output is read as text: the CR LF of its text-mode lines comes as LF.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                         const ProcessOptions& options = {});

}  // namespace vellir::testing
