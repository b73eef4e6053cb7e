/*
 * Holds one handle with share mode 0 from constructor to destructor, so other attempts to open the
 * file fail in between.
 */
#include <windows.h>

#include <stdexcept>
#include <utility>

#include "support/locked_file.h"

namespace vellir::testing {

LockedFile::LockedFile(std::filesystem::path path) : path_(std::move(path))
{
    // OPEN_EXISTING makes a missing file an error instead of creating it.
    const HANDLE file = ::CreateFileA(path_.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot hold " + path_.string() + " open");
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

LockedFile::~LockedFile()
{
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool LockedFile::binds() const
{
    return true;
}

}  // namespace vellir::testing
