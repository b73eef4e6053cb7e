#include "main/main_sequence.h"

#include <cstdint>
#include <memory>

#include "libpng/png_reader.h"
#include "libpng/png_writer.h"
#include "vellir/blitter.h"
#include "vellir/canvas.h"

namespace vellir {

namespace {

constexpr const char* inputFile = "blinded.png";
constexpr const char* outputFile = "blah.png";
constexpr std::uint32_t scale = 2;
constexpr std::int32_t placementX = 50;
constexpr std::int32_t placementY = 50;

struct CanvasSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The composed canvas's size for a loaded image of width × height. Raises
// OutOfMemory when no canvas can be that large, and savePNG's refusal when
// libpng could not write it; asked of the image's header, either ends the run
// before a row of it is decoded and before blah.png is touched.
CanvasSize composedSize(std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t composedWidth = std::uint64_t {scale} * width;
    const std::uint64_t composedHeight = std::uint64_t {scale} * height;
    checkCanvasSize(composedWidth, composedHeight);
    checkSavable(composedWidth, composedHeight);
    return {static_cast<std::uint32_t>(composedWidth), static_cast<std::uint32_t>(composedHeight)};
}

}  // namespace

void main(const Arguments&)
{
    const std::unique_ptr<Canvas> loaded
        = loadPNG(inputFile, [](std::uint32_t width, std::uint32_t height) { composedSize(width, height); });
    const CanvasSize size = composedSize(loaded->width(), loaded->height());
    Canvas composed(size.width, size.height);
    blit(*loaded, composed, placementX, placementY);
    savePNG(outputFile, composed);
}

}  // namespace vellir
