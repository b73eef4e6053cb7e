#include "main/failure.h"

#include <cstdio>

namespace vellir {

void Exception::print() const
{
    // Written by length, so a message holding a zero byte is printed whole.
    std::fwrite(message_.data(), 1, message_.size(), stdout);
    std::fputc('\n', stdout);
}

ArrayBoundsError::ArrayBoundsError(std::string_view file, std::uint32_t line)
    : Error("ArrayBoundsError " + std::string(file) + "(" + std::to_string(line) + ")")
{
}

void AssertError::print() const
{
    std::printf("AssertError Failure %s(%u)\n", file_, static_cast<unsigned>(line_));
}

void OutOfMemory::print() const
{
    std::fputs("Out of memory\n", stdout);
}

}  // namespace vellir
