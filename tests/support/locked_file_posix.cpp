/*
 * Strips a file's permission bits on construction and gives the owner read and write back on
 * destruction, whatever the bits were before.
 */
#include <unistd.h>

#include <utility>

#include "support/locked_file.h"

namespace vellir::testing {

namespace fs = std::filesystem;

LockedFile::LockedFile(fs::path path) : path_(std::move(path))
{
    fs::permissions(path_, fs::perms::none);
}

LockedFile::~LockedFile()
{
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, ignored);
}

bool LockedFile::binds() const
{
    return ::access(path_.c_str(), R_OK) != 0 && ::access(path_.c_str(), W_OK) != 0;
}

}  // namespace vellir::testing
