/*
 * Looks the temporary directory up once and returns the same path thereafter.
 */
#include "support/scratch_root.h"

namespace vellir::testing {

const std::filesystem::path& scratchRoot()
{
    static const std::filesystem::path root = std::filesystem::temp_directory_path();
    return root;
}

}  // namespace vellir::testing
