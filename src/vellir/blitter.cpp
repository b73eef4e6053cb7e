#include "vellir/blitter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vellir {

namespace {

// Clipping is done in 64 bits, where no step can overflow; once the rectangle
// is empty the values left behind need only say so.
std::int32_t narrow(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void copyRow(const Pixel* source, Pixel* destination, std::int32_t width, bool sameCanvas)
{
    if (!sameCanvas) {
        std::memcpy(destination, source, static_cast<std::size_t>(width) * sizeof(Pixel));
        return;
    }
    // The same canvas: pixel by pixel, left to right, so that an overlapping
    // copy sees the pixels it has already written.
    for (std::int32_t i = 0; i < width; ++i) {
        destination[i] = copyPixel(source[i], destination[i]);
    }
}

}  // namespace

void clipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t& x,
              std::int32_t& y, std::int32_t& sourceX, std::int32_t& sourceY, std::int32_t& width, std::int32_t& height)
{
    std::int64_t cx = x;
    std::int64_t cy = y;
    std::int64_t sx = 0;
    std::int64_t sy = 0;
    std::int64_t cw = width;
    std::int64_t ch = height;

    if (cx < left) {
        const std::int64_t d = left - cx;
        cw -= d;
        sx += d;
        cx = left;
    }
    if (cy < top) {
        const std::int64_t d = top - cy;
        ch -= d;
        sy += d;
        cy = top;
    }
    if (cx + cw > right) {
        cw = right - cx;
    }
    if (cy + ch > bottom) {
        ch = bottom - cy;
    }

    x = narrow(cx);
    y = narrow(cy);
    sourceX = narrow(sx);
    sourceY = narrow(sy);
    width = narrow(cw);
    height = narrow(ch);
}

void blit(const Canvas& source, Canvas& destination, std::int32_t x, std::int32_t y)
{
    // Canvas sides are below 2^30, so they fit a signed 32-bit number.
    auto width = static_cast<std::int32_t>(source.width());
    auto height = static_cast<std::int32_t>(source.height());
    std::int32_t sourceX = 0;
    std::int32_t sourceY = 0;
    clipRect(0, 0, static_cast<std::int32_t>(destination.width()), static_cast<std::int32_t>(destination.height()), x,
             y, sourceX, sourceY, width, height);
    if (width < 1 || height < 1) {
        return;
    }

    const bool sameCanvas = &source == &destination;
    for (; height > 0; ++y, ++sourceY, --height) {
        const Pixel* from = source.pixelPtr(sourceX, sourceY);
        Pixel* to = destination.pixelPtr(x, y);
        copyRow(from, to, width, sameCanvas);
    }
}

}  // namespace vellir
