#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "libpng/png_entry_points.h"
#include "stream/stream.h"
#include "vellir/canvas.h"

namespace vellir {

// What a caller may ask of an image's size before any of it is decoded: it is
// called with the header's width and height once libpng has read them, and
// refuses the image by raising.
using ImageSizeCheck = void (*)(std::uint32_t width, std::uint32_t height);

// Opens `fileName` for reading and loads it; OpenError when it cannot be opened.
std::unique_ptr<Canvas> loadPNG(std::string_view fileName, ImageSizeCheck checkSize = nullptr);

// Loads the PNG that starts at the stream's position into a new canvas, reading
// no further than the last image row. Every valid PNG loads as it shows,
// without its transparency chunk: colour types without alpha are opaque.
// Ancillary chunks are skipped unread, so they cost nothing whatever their
// lengths declare; memory follows the rows that really arrive.
// Raises Exception for input that is too short, not a PNG, too large or
// damaged ("loadPNG: " and libpng's text), ReadError when the stream ends
// early, ArrayBoundsError for a palette index beyond the palette, and
// whatever `checkSize` raises.
std::unique_ptr<Canvas> loadPNG(Stream& stream, ImageSizeCheck checkSize = nullptr);

extern "C" {
// libpng's read function: exactly `length` bytes from the call's stream.
void pngReadCallback(png_structp png, png_bytep data, size_t length) noexcept;
}

}  // namespace vellir
