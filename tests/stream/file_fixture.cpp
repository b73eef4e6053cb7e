/*
 * Makes repeatable test bytes and looks up this process's descriptors through the links in
 * /proc/self/fd.
 */
#include "file_fixture.h"

namespace vellir::testing {

namespace fs = std::filesystem;

Bytes patternBytes(std::size_t count, std::uint8_t seed)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Wraps modulo 256: seed 1 gives 1, 8, 15, repeating only after 256 bytes.
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

std::set<int> openDescriptors()
{
    std::set<int> descriptors;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        descriptors.insert(std::stoi(entry.path().filename().string()));
    }
    return descriptors;
}

std::optional<int> descriptorFor(const fs::path& path)
{
    // The links hold resolved paths, so this one must be too; a missing file throws.
    const fs::path wanted = fs::canonical(path);
    for (const int descriptor : openDescriptors()) {
        // The listing's own descriptor is closed by now, so a failed read is skipped.
        std::error_code error;
        const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
        if (!error && target == wanted) {
            return descriptor;
        }
    }
    return std::nullopt;
}

}  // namespace vellir::testing
