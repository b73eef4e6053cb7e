#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vellir::testing {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    int signal = 0;   // the signal that ended it, if any
    std::string out;
    std::string err;
    long peakMemoryKiB = 0;  // the most resident memory it held at any time
};

struct ProcessOptions {
    std::filesystem::path workingDirectory;                   // empty: the current one
    std::vector<std::pair<std::string, std::string>> environment;  // set on top of the inherited one
    bool outputReaderGone = false;  // standard output is a pipe that nobody reads: writes to it fail
};

// Runs `program` with `arguments` as a child process, with no standard input,
// and collects its exit status, both output streams and its peak memory.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                         const ProcessOptions& options = {});

}  // namespace vellir::testing
