#pragma once

#include <memory>
#include <string_view>

#include "libpng/png_entry_points.h"
#include "stream/stream.h"
#include "vellir/canvas.h"

namespace vellir {

// Opens `fileName` for reading and loads it; OpenError when it cannot be opened.
std::unique_ptr<Canvas> loadPNG(std::string_view fileName);

// Loads the PNG that starts at the stream's position into a new canvas, reading
// no further than the last image row. Every valid PNG loads as it shows,
// without its transparency chunk: colour types without alpha are opaque.
// Raises Exception for input that is too short, not a PNG, too large or
// damaged ("loadPNG: " and libpng's text), ReadError when the stream ends
// early, and ArrayBoundsError for a palette index beyond the palette.
std::unique_ptr<Canvas> loadPNG(Stream& stream);

extern "C" {
// libpng's read function: exactly `length` bytes from the call's stream.
void pngReadCallback(png_structp png, png_bytep data, size_t length) noexcept;
}

}  // namespace vellir
