/*
 * Splits the library's path between the two loader variables: file name to one, folder to the
 * other.
 */
#include "support/preload.h"

#include <cstdlib>

namespace vellir::testing {

std::vector<std::pair<std::string, std::string>> preloading(const std::filesystem::path& library)
{
    std::string searched = library.parent_path().string();
    const char* inherited = std::getenv("LD_LIBRARY_PATH");
    // An empty value would add a trailing colon, which the loader reads as the working directory.
    if (inherited != nullptr && *inherited != '\0') {
        searched += std::string(":") + inherited;
    }
    return {{"LD_PRELOAD", library.filename().string()}, {"LD_LIBRARY_PATH", searched}};
}

}  // namespace vellir::testing
