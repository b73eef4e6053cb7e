/*
 * Creates pixel arrays under a size limit and guards access to them. Both constructors put their
 * sides through the same size check before they store an array; one then fills a new array with
 * white, the other adopts the caller's. The mutable address functions defer to their const
 * overloads, which check the index, while getPixel answers an outside position with a value
 * instead of a failure.
 */
#include "vellir/canvas.h"

#include <algorithm>
#include <new>
#include <utility>

#include "main/checks.h"

namespace vellir {

namespace {

// Both constructors refuse a size whose pixel array would not fit in an
// unsigned 32-bit byte count, before anything is allocated.
std::size_t pixelCountFor(std::uint32_t width, std::uint32_t height)
{
    checkCanvasSize(width, height);
    // The check above keeps this product below 2^30, so it fits even a 32-bit size_t.
    return std::size_t {width} * height;
}

}  // namespace

bool canvasFits(std::uint64_t width, std::uint64_t height)
{
    // Each side is bounded first, so that the product cannot wrap.
    return width <= maxCanvasPixels && height <= maxCanvasPixels && width * height <= maxCanvasPixels;
}

void checkCanvasSize(std::uint64_t width, std::uint64_t height)
{
    if (!canvasFits(width, height)) {
        throw OutOfMemory();
    }
}

PixelBuffer allocatePixels(std::size_t count)
{
    // The nothrow form gives null instead of throwing std::bad_alloc, which leaves the failure to
    // checkAllocated.
    return checkAllocated(PixelBuffer(new (std::nothrow) Pixel[count]));
}

Canvas::Canvas(std::uint32_t width, std::uint32_t height) : pixelCount_(0), width_(width), height_(height)
{
    check(width != 0 && height != 0);
    pixelCount_ = pixelCountFor(width, height);
    pixels_ = allocatePixels(pixelCount_);
    std::fill_n(pixels_.get(), pixelCount_, opaqueWhite);
}

Canvas::Canvas(PixelBuffer buffer, std::uint32_t width, std::uint32_t height)
    : pixelCount_(0), width_(width), height_(height)
{
    // The buffer carries no length, so the caller must ensure that it holds at least width ×
    // height pixels.
    check(buffer != nullptr && width != 0 && height != 0);
    pixelCount_ = pixelCountFor(width, height);
    pixels_ = std::move(buffer);
}

Pixel* Canvas::data()
{
    // Without as_const this would call itself instead of the const overload.
    return const_cast<Pixel*>(std::as_const(*this).data());
}

const Pixel* Canvas::data() const
{
    checkIndex(0, pixelCount_);
    return pixels_.get();
}

std::uint32_t Canvas::width() const
{
    return width_;
}

std::uint32_t Canvas::height() const
{
    return height_;
}

Pixel Canvas::getPixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width_ || static_cast<std::uint32_t>(y) >= height_) {
        return packPixel(0, 0, 0, 0);
    }
    const std::size_t index = std::size_t {width_} * static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(x);
    checkIndex(index, pixelCount_);
    return pixels_[index];
}

Pixel* Canvas::pixelPtr(std::int32_t x, std::int32_t y)
{
    return const_cast<Pixel*>(std::as_const(*this).pixelPtr(x, y));
}

const Pixel* Canvas::pixelPtr(std::int32_t x, std::int32_t y) const
{
    return pixels_.get() + checkedIndex(x, y);
}

std::uint32_t Canvas::bytesPerPixel() const
{
    return sizeof(Pixel);
}

std::size_t Canvas::checkedIndex(std::int32_t x, std::int32_t y) const
{
    // As unsigned, -1 becomes 4294967295, beyond any side, so one comparison per axis also rejects
    // negatives.
    const auto column = static_cast<std::uint32_t>(x);
    const auto row = static_cast<std::uint32_t>(y);
    check(column < width_ && row < height_);
    // In a canvas 5 pixels wide, (2, 3) gives 5 × 3 + 2 = 17.
    const std::size_t index = std::size_t {width_} * row + column;
    checkIndex(index, pixelCount_);
    return index;
}

}  // namespace vellir
