#include "main/main_sequence.h"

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

}  // namespace

void main(const Arguments&)
{
    const std::unique_ptr<Canvas> loaded = loadPNG(inputFile);
    const std::uint32_t width = loaded->width();
    const std::uint32_t height = loaded->height();
    Canvas composed(scale * width, scale * height);
    blit(*loaded, composed, placementX, placementY);
    savePNG(outputFile, composed);
}

}  // namespace vellir
