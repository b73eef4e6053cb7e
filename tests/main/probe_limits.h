#pragma once

// POSIX only: limits that the run starts with are set by prlimit, a program of
// the build machine.

#include <string>
#include <vector>

#include "support/host_process.h"

namespace vellir::testing {

// The failure probe with `arguments` (the first names its case), started under
// `limits`, prlimit's options such as "--stack=1048576:".
inline ProcessResult runProbeUnderLimits(std::vector<std::string> limits, const std::vector<std::string>& arguments)
{
    const std::vector<std::string> probe = targetCommand(VELLIR_FAILURE_PROBE);
    limits.insert(limits.end(), probe.begin(), probe.end());
    limits.insert(limits.end(), arguments.begin(), arguments.end());
    return runHostProcess("/usr/bin/prlimit", limits);
}

}  // namespace vellir::testing
