#pragma once

#include <cstdint>
#include <string>

namespace vellir::bench {

// A colour type and bit depth, as a PNG header names them.
struct PngFormat {
    int colourType;
    int bitDepth;
};

// Writes the synthetic picture to `file` in `format`, Adam7-interlaced or
// not, with libpng's own filters and compression. The rows are made one at a
// time, so writing the file holds no image whole and adds nothing to the peak
// memory of the process that then reads it.
void writeSyntheticPng(const std::string& file, std::uint32_t width, std::uint32_t height, PngFormat format,
                       bool interlaced);

}  // namespace vellir::bench
