#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "stream/stream.h"
#include "support/bytes.h"

namespace vellir::testing {

// Reads from a fixed byte vector and writes into another that takes at most
// `writeLimit` bytes in all; a write beyond it is cut short, as a full disk
// would cut it.
class MemoryStream final : public Stream {
public:
    explicit MemoryStream(Bytes input = {}, std::size_t writeLimit = std::numeric_limits<std::size_t>::max())
        : input_(std::move(input)), writeLimit_(writeLimit)
    {
    }

    std::uint32_t readRaw(void* buffer, std::uint32_t size) override;
    std::uint32_t writeRaw(const void* buffer, std::uint32_t size) override;

    std::size_t readPosition() const { return readPosition_; }
    const Bytes& written() const { return written_; }

private:
    Bytes input_;
    std::size_t readPosition_ = 0;
    std::size_t writeLimit_;
    Bytes written_;
};

}  // namespace vellir::testing
