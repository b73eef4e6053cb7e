/*
 * Writes the synthetic picture as a PNG by calling libpng directly, not through the program's own
 * table. After the header, each row is computed from its coordinates into one reused buffer and
 * handed to libpng, once per interlace pass. A failed open or a libpng error ends the process, so
 * the code after each call can assume that it succeeded.
 */
#include "synthetic_png.h"

#include <png.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "synthetic_canvas.h"

namespace vellir::bench {

namespace {

// Serves as libpng's error function, which must not return to libpng; exiting meets that without a
// setjmp. The first parameter is ignored, so callers may pass null.
[[noreturn]] void fail(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "vellir-bench: cannot write its input: %s\n", message);
    std::exit(1);
}

// Which bytes of a pixel (red, green, blue, alpha) a colour type keeps.
std::vector<int> channelsOf(int colourType)
{
    switch (colourType) {
    // Grey is the green byte alone, not a mix of the three colours.
    case PNG_COLOR_TYPE_GRAY: return {1};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {1, 3};
    case PNG_COLOR_TYPE_RGB: return {0, 1, 2};
    default: return {0, 1, 2, 3};
    }
}

// Row y of the picture in `format`; a 16-bit sample repeats its byte.
void fillRow(std::vector<png_byte>& row, std::uint32_t width, std::uint32_t y, PngFormat format)
{
    const std::vector<int> channels = channelsOf(format.colourType);
    // Whole bytes only: depth 8 gives 1 and 16 gives 2, while a depth below 8 would give 0 and
    // leave the row unfilled.
    const int bytesPerSample = format.bitDepth / 8;
    std::size_t at = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
        const auto bytes = std::bit_cast<std::array<std::uint8_t, 4>>(syntheticPixel(x, y));
        for (const int channel : channels) {
            for (int i = 0; i < bytesPerSample; ++i) {
                // Repeating the byte scales it exactly, as 0xAB becomes 0xABAB and 255 becomes
                // 65535. A reader that keeps the high byte gets the original value back.
                row[at++] = bytes[static_cast<std::size_t>(channel)];
            }
        }
    }
}

}  // namespace

void writeSyntheticPng(const std::string& file, std::uint32_t width, std::uint32_t height, PngFormat format,
                       bool interlaced)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        fail(nullptr, file.c_str());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        fail(png, "out of memory");
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, format.bitDepth, format.colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // With interlace handling on, libpng takes every whole row once per pass
    // and picks out that pass's pixels itself.
    const int passes = png_set_interlace_handling(png);
    // Holds a full image row even when interlacing, because fillRow writes the whole width in each
    // pass.
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < height; ++y) {
            fillRow(row, width, y, format);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

}  // namespace vellir::bench
