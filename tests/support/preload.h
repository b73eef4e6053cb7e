#pragma once

// POSIX only: what a child's environment holds for the dynamic loader to
// preload a library into it.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vellir::testing {

// The variables that preload `library` into a child. The loader splits
// LD_PRELOAD at spaces as well as colons, so a library whose path holds a
// space (a checkout under "My Projects") is named by its bare file name and
// found through LD_LIBRARY_PATH, which splits at colons only; what the
// inherited LD_LIBRARY_PATH names comes after its folder.
std::vector<std::pair<std::string, std::string>> preloading(const std::filesystem::path& library);

}  // namespace vellir::testing
