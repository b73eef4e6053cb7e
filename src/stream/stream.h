#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellir {

// An unbuffered byte stream: every transfer is exactly one request of the
// size asked to the concrete stream's primitives, and nothing is retried.
class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Releases what the stream holds; a plain Stream holds nothing.
    virtual void close();
    // One transfer of up to `size` bytes; the count that came, never raising.
    virtual std::uint32_t readRaw(void* buffer, std::uint32_t size) = 0;
    // Exactly `size` bytes, or ReadError; bytes that did arrive stay in `buffer`.
    virtual void readFully(void* buffer, std::uint32_t size);
    // Up to the buffer's length; the count that came, 0 at the end or on failure.
    virtual std::uint32_t read(std::span<std::byte> buffer);
    virtual std::uint32_t writeRaw(const void* buffer, std::uint32_t size) = 0;
    // Exactly `size` bytes, or WriteError.
    virtual void writeFully(const void* buffer, std::uint32_t size);

    virtual ~Stream() = default;
};

}  // namespace vellir
