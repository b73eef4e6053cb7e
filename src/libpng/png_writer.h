#pragma once

#include <cstdint>
#include <string_view>

#include "libpng/png_entry_points.h"
#include "stream/stream.h"
#include "vellir/canvas.h"

namespace vellir {

// The widest and highest canvas that libpng writes: its default limit, which
// only png_set_user_limits raises, and the program does not bind that.
inline constexpr std::uint32_t maxSavedSide = 1000000;

// Raises Exception "savePNG: Image too large." when a width × height canvas
// has a side beyond maxSavedSide, so that it can be refused before anything
// is decoded or written.
void checkSavable(std::uint64_t width, std::uint64_t height);

// Creates (or empties) `fileName`, writes the canvas into it and closes it;
// CreateError when the file cannot be created, WriteError when the writing or
// the closing fails. The file is created only once libpng's structures and
// the copy of the rows are made, so a canvas that checkSavable refuses, or a
// failure to make those, leaves an existing file alone; a failure after that
// leaves it holding what was written.
void savePNG(std::string_view fileName, const Canvas& canvas);

// Writes the canvas as a PNG of 8-bit red, green, blue and alpha, not
// interlaced, from the stream's position: each pixel's four bytes become its
// samples unchanged. Raises WriteError when the stream takes fewer bytes than
// it is given, and Exception "savePNG: " and libpng's text when libpng fails.
void savePNG(Stream& stream, const Canvas& canvas);

extern "C" {
// libpng's write function: exactly `length` bytes into the call's stream.
void pngWriteCallback(png_structp png, png_bytep data, size_t length) noexcept;
// libpng's flush function: the streams hold no buffer, so there is nothing to do.
void pngFlushCallback(png_structp png) noexcept;
}

}  // namespace vellir
