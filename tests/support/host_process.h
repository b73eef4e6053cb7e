#pragma once

// Programs of the build machine, started beside the build's own. POSIX only:
// a Windows build's tests run under Wine, which has no way to start them.
#ifdef _WIN32
#error "support/host_process.h is for POSIX builds only"
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/process.h"

namespace vellir::testing {

// Runs a program of the build machine, such as the shell or readelf, as
// `runProcess` runs one of the build's, but as it is; calls `started`, if
// given, once the child process exists.
ProcessResult runHostProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                             const ProcessOptions& options = {}, const std::function<void()>& started = {});

// The words that start `program`, one of the build's own, from a command line
// of the build machine: the emulator's words first on a cross build.
std::vector<std::string> targetCommand(const std::filesystem::path& program);

}  // namespace vellir::testing
