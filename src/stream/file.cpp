#include "stream/file.h"

#include <string>
#include <utility>

#include "stream/stream_errors.h"

namespace vellir {

namespace {

platform::FileAccess accessFor(std::uint32_t mode)
{
    return {.read = (mode & readAccess) != 0, .write = (mode & writeAccess) != 0};
}

}  // namespace

File::File(std::string_view name, std::uint32_t mode)
{
    open(name, mode);
}

// A File that an error left open is closed here, and nothing may be raised
// while that error travels.
File::~File()
{
    release();
}

void File::close()
{
    if (!release()) {
        throw WriteError();
    }
}

bool File::release() noexcept
{
    if (handle_ == platform::noFile) {
        return true;
    }
    return platform::closeFile(std::exchange(handle_, platform::noFile));
}

std::uint32_t File::readRaw(void* buffer, std::uint32_t size)
{
    return platform::readFile(handle_, buffer, size);
}

std::uint32_t File::writeRaw(const void* buffer, std::uint32_t size)
{
    return platform::writeFile(handle_, buffer, size);
}

void File::open(std::string_view name, std::uint32_t mode)
{
    close();
    // std::string adds the one zero byte that the system expects after the name.
    handle_ = platform::openExistingFile(std::string(name).c_str(), accessFor(mode));
    if (handle_ == platform::noFile) {
        throw OpenError(name);
    }
}

void File::create(std::string_view name)
{
    create(name, writeAccess);
}

void File::create(std::string_view name, std::uint32_t mode)
{
    close();
    handle_ = platform::createFile(std::string(name).c_str(), accessFor(mode));
    if (handle_ == platform::noFile) {
        throw CreateError(name);
    }
}

}  // namespace vellir
