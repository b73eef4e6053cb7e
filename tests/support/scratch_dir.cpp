#include "support/scratch_dir.h"

#include <random>
#include <stdexcept>
#include <string>

#include "support/scratch_root.h"

namespace vellir::testing {

namespace fs = std::filesystem;

// Creating a directory is the one step that fails when the name is taken, so a
// random name tried until it is new is as safe as mkdtemp, on every system.
ScratchDir::ScratchDir()
{
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = scratchRoot() / std::to_string(names());
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no new scratch directory could be made");
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace vellir::testing
