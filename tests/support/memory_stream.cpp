/*
 * Serves reads from a byte vector by advancing a position and collects writes in another up to a
 * limit; both return the count really moved, which is 0 once input or room runs out.
 */
#include "support/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace vellir::testing {

std::uint32_t MemoryStream::readRaw(void* buffer, std::uint32_t size)
{
    const std::size_t count = std::min<std::size_t>(size, input_.size() - readPosition_);
    if (count == 0) {
        return 0;  // an empty vector's data() may be null, which memcpy must not see
    }
    std::memcpy(buffer, input_.data() + readPosition_, count);
    readPosition_ += count;
    return static_cast<std::uint32_t>(count);
}

std::uint32_t MemoryStream::writeRaw(const void* buffer, std::uint32_t size)
{
    // With a limit of 10 and 8 bytes written, a write of 5 stores 2.
    const std::size_t count = std::min<std::size_t>(size, writeLimit_ - written_.size());
    if (count == 0) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    written_.insert(written_.end(), bytes, bytes + count);
    return static_cast<std::uint32_t>(count);
}

}  // namespace vellir::testing
