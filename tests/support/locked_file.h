#pragma once

#include <cstdint>
#include <filesystem>

namespace vellir::testing {

// Keeps an existing file from being opened by anyone else while the object
// lives, each system in its own way: on POSIX by taking away its permission
// bits, which bind every user but one who overrides them (root); on Windows by
// holding it open without sharing it, which binds everyone.
class LockedFile {
public:
    explicit LockedFile(std::filesystem::path path);
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    // Whether opening the file fails for this process; a test that needs the
    // failure skips when it does not.
    bool binds() const;

private:
    std::filesystem::path path_;
    // The open file that the Windows lock holds; the POSIX lock needs none.
    [[maybe_unused]] std::intptr_t handle_ = 0;
};

}  // namespace vellir::testing
