// Feeds arbitrary bytes to the reader. Whatever the input, loading either
// gives a canvas or refuses the input with one of the program's own errors
// for bad data, or runs out of memory; a canvas that loads survives a round
// trip through the writer pixel for pixel. Anything else is a finding and
// ends the process: a crash, a sanitizer report, another exception, and a
// contract failure (AssertError), which means the code broke its own rule
// whatever the input was. An index-range failure (ArrayBoundsError) is a
// finding too, save the one that the design makes the answer to a palette
// index beyond the palette, a fault of the file's.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "libpng/png_entry_points.h"
#include "libpng/png_reader.h"
#include "libpng/png_writer.h"
#include "main/failure.h"
#include "support/memory_stream.h"

namespace {

using vellir::testing::Bytes;
using vellir::testing::MemoryStream;

// The index check that refuses a palette index beyond the palette, by the
// source file that its report names.
constexpr std::string_view paletteIndexCheck = "ArrayBoundsError src/libpng/png_converters.cpp(";

[[noreturn]] void finding(const vellir::Failure& failure)
{
    std::fputs("Finding: ", stdout);
    failure.print();
    std::fflush(stdout);
    std::abort();
}

void checkRoundTrip(const vellir::Canvas& loaded)
{
    MemoryStream written;
    vellir::savePNG(written, loaded);
    MemoryStream reread(written.written());
    const auto again = vellir::loadPNG(reread);
    const std::size_t pixels = std::size_t {loaded.width()} * loaded.height();
    if (again->width() != loaded.width() || again->height() != loaded.height()
        || std::memcmp(again->data(), loaded.data(), pixels * sizeof(vellir::Pixel)) != 0) {
        std::abort();
    }
}

void bindLibpng()
{
    static const bool bound = (vellir::loadPngEntryPoints(), true);
    (void)bound;
}

}  // namespace

// libFuzzer's start-up hook: says which libpng the fuzzer runs against, since
// a run may load one built for fuzzing in place of the system's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    bindLibpng();
    using Version = decltype(&::png_get_libpng_ver);
    const auto version
        = reinterpret_cast<Version>(vellir::platform::findSymbol(vellir::pngLibrary().library, "png_get_libpng_ver"));
    std::fprintf(stderr, "libpng %s\n", version != nullptr ? version(nullptr) : "of unknown version");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bindLibpng();
    MemoryStream input(Bytes(data, data + size));
    try {
        checkRoundTrip(*vellir::loadPNG(input));
    } catch (const vellir::AssertError& failure) {
        finding(failure);
    } catch (const vellir::ArrayBoundsError& failure) {
        if (!failure.message().starts_with(paletteIndexCheck)) {
            finding(failure);
        }
    } catch (const vellir::Failure&) {
        // Refusing bad input with the program's own error is the wanted outcome.
    } catch (const std::bad_alloc&) {
        // So is running out of memory on an image too large for this process.
    }
    return 0;
}
