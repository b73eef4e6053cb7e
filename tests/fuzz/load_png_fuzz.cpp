// Feeds arbitrary bytes to the reader. Whatever the input, loading either
// gives a canvas or raises one of the program's own errors; a canvas that
// loads survives a round trip through the writer pixel for pixel. Anything
// else — a crash, a sanitizer report, another exception — is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "libpng/png_entry_points.h"
#include "libpng/png_reader.h"
#include "libpng/png_writer.h"
#include "main/failure.h"
#include "support/memory_stream.h"

namespace {

using vellir::testing::Bytes;
using vellir::testing::MemoryStream;

void checkRoundTrip(const vellir::Canvas& loaded)
{
    MemoryStream written;
    vellir::savePNG(written, loaded);
    MemoryStream reread(written.written());
    const auto again = vellir::loadPNG(reread);
    const std::size_t pixels = std::size_t{loaded.width()} * loaded.height();
    if (again->width() != loaded.width() || again->height() != loaded.height() ||
        std::memcmp(again->data(), loaded.data(), pixels * sizeof(vellir::Pixel)) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool bound = (vellir::loadPngEntryPoints(), true);
    (void)bound;
    MemoryStream input(Bytes(data, data + size));
    try {
        checkRoundTrip(*vellir::loadPNG(input));
    } catch (const vellir::Failure&) {
        // Refusing bad input with the program's own error is the wanted outcome.
    } catch (const std::bad_alloc&) {
        // So is running out of memory on an image too large for this process.
    }
    return 0;
}
