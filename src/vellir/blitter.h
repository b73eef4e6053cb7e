#pragma once

#include <cstdint>

#include "vellir/canvas.h"

namespace vellir {

// Copies the whole of `source` onto `destination` with its top-left pixel at
// (x, y), cut to the destination's bounds. Covered pixels are replaced, alpha
// included; a position that misses the destination copies nothing. When both
// are the same canvas, rows go top to bottom and pixels left to right, one at a
// time, with no allowance for overlap.
void blit(const Canvas& source, Canvas& destination, std::int32_t x, std::int32_t y);

// Cuts the copy rectangle at (x, y) of width × height to the half-open clip
// rectangle [left, right) × [top, bottom), and sets (sourceX, sourceY) to the
// source pixel that lands at the new (x, y). A width or height below 1 means
// nothing is left to copy. Positions anywhere in the signed 32-bit range are
// handled without overflow.
void clipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t& x,
              std::int32_t& y, std::int32_t& sourceX, std::int32_t& sourceY, std::int32_t& width, std::int32_t& height);

// The value a destination pixel takes under a source pixel: the source, unblended.
constexpr Pixel copyPixel(Pixel source, Pixel /*destination*/)
{
    return source;
}

}  // namespace vellir
