/*
 * Builds the exact-size transfers on the concrete stream's raw ones by turning a short count into
 * an exception.
 */
#include "stream/stream.h"

#include "stream/stream_errors.h"

namespace vellir {

void Stream::close()
{
}

void Stream::readFully(void* buffer, std::uint32_t size)
{
    // A size of 0 never raises, since no unsigned count is below it.
    if (readRaw(buffer, size) < size) {
        throw ReadError();
    }
}

std::uint32_t Stream::read(std::span<std::byte> buffer)
{
    return readRaw(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
}

void Stream::writeFully(const void* buffer, std::uint32_t size)
{
    if (writeRaw(buffer, size) < size) {
        throw WriteError();
    }
}

}  // namespace vellir
