#pragma once

#include <cstdint>
#include <span>

#include "libpng/png_entry_points.h"
#include "vellir/canvas.h"

namespace vellir {

// Turns one row of PNG samples, as libpng delivers it without transformations,
// into `count` Pixels at `out`. Samples below 8 bits are unpacked from the
// most significant bits down; greyscale is scaled to the full 0-255 range
// (a 2-bit 1 is 85); a 16-bit sample keeps its high byte. No transparency
// chunk is consulted: colour without alpha is opaque.
using RowConverter = void (*)(const png_byte* row, std::uint32_t count, Pixel* out, std::span<const Pixel> palette);

// The converter for a colour type and bit depth (expandGray, expandGrayAlpha,
// expandRgb, expandRgba or expandPalette at that depth), or null for a
// combination that PNG does not define. A palette index at or beyond the
// palette's entry count raises ArrayBoundsError.
RowConverter converterFor(int colourType, int bitDepth);

}  // namespace vellir
