#pragma once

#include <filesystem>

namespace vellir::testing {

// The folder that a test process makes its scratch directories in, made on
// the first call. On POSIX systems it goes with everything in it once the
// process has ended, however it ended: a test that times out is killed by its
// harness before any destructor runs. Windows gives the system's temporary
// directory itself, and only a scratch directory's own end removes it.
const std::filesystem::path& scratchRoot();

}  // namespace vellir::testing
