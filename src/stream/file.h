#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "stream/stream.h"

namespace vellir {

// Bits of a file's access mode; both may be set.
enum AccessMode : std::uint32_t {
    readAccess = 1,
    writeAccess = 2,
};

// A Stream over one operating-system file handle, or over none. Names are
// byte strings, handed to the system as they are. Destroying a File closes it.
class File final : public Stream {
public:
    File() = default;
    // File() then open(name, mode); OpenError passes out.
    File(std::string_view name, std::uint32_t mode);
    ~File() override;

    // Closes the attached file, if any; further calls do nothing. The file is
    // detached either way; WriteError when the system reports that the close
    // failed, for what it held back may never have reached the file.
    void close() override;
    std::uint32_t readRaw(void* buffer, std::uint32_t size) override;
    std::uint32_t writeRaw(const void* buffer, std::uint32_t size) override;
    // Attaches an existing file, closing any attached one first; OpenError on failure.
    virtual void open(std::string_view name, std::uint32_t mode);
    // create(name, writeAccess).
    void create(std::string_view name);
    // Attaches a new or emptied file, closing any attached one first; CreateError on failure.
    virtual void create(std::string_view name, std::uint32_t mode);

private:
    // Detaches and closes the attached file, if any; false when the close failed.
    bool release() noexcept;

    platform::FileHandle handle_ = platform::noFile;
};

}  // namespace vellir
