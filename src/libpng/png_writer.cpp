#include "libpng/png_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "libpng/png_call.h"
#include "main/checks.h"
#include "stream/file.h"

namespace vellir {

namespace {

// The write structures, destroyed however the save ends.
struct PngWriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngWriteStructs() = default;
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;
    ~PngWriteStructs()
    {
        if (png != nullptr) {
            pngLibrary().png_destroy_write_struct(&png, &info);
        }
    }
};

// png_set_rows takes writable rows, so libpng gets a copy and never the const canvas's memory.
// Owned here, the copy is released on every way out of the save.
class RowCopy {
public:
    explicit RowCopy(const Canvas& canvas)
        : rowBytes_(std::size_t {canvas.width()} * sizeof(Pixel)),
          bytes_(checkAllocated(std::unique_ptr<png_byte[]>(new (std::nothrow) png_byte[rowBytes_ * canvas.height()])))
    {
        rows_.resize(canvas.height());
        for (std::uint32_t y = 0; y < canvas.height(); ++y) {
            rows_[y] = bytes_.get() + rowBytes_ * y;
            std::memcpy(rows_[y], canvas.pixelPtr(0, static_cast<std::int32_t>(y)), rowBytes_);
        }
    }

    png_bytepp rows() { return rows_.data(); }

private:
    std::size_t rowBytes_;
    std::unique_ptr<png_byte[]> bytes_;
    std::vector<png_bytep> rows_;
};

// Writes the canvas into `stream`, calling `beforeOutput` once everything that
// can fail before the first byte is made: libpng's structures and the row copy.
template <typename BeforeOutput>
void writePng(Stream& stream, const Canvas& canvas, BeforeOutput&& beforeOutput)
{
    const PngEntryPoints& png = pngLibrary();

    PngCall call(stream, "savePNG: ");
    PngWriteStructs structs;
    structs.png = png.png_create_write_struct(pngVersion, nullptr, pngErrorCallback, pngWarningCallback);
    if (structs.png == nullptr) {
        throw Exception("Failed to create write struct.");
    }
    structs.info = png.png_create_info_struct(structs.png);
    if (structs.info == nullptr) {
        throw Exception("Failed to create info struct.");
    }
    const std::uint32_t width = canvas.width();
    const std::uint32_t height = canvas.height();
    png.png_set_write_fn(structs.png, &call, pngWriteCallback, pngFlushCallback);
    call.run([&] {
        png.png_set_IHDR(structs.png, structs.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    });

    RowCopy rows(canvas);
    beforeOutput();
    call.run([&] {
        // png_set_rows also marks the rows as present for png_write_png.
        png.png_set_rows(structs.png, structs.info, rows.rows());
        png.png_write_png(structs.png, structs.info, PNG_TRANSFORM_IDENTITY, nullptr);
    });
}

}  // namespace

void checkSavable(std::uint64_t width, std::uint64_t height)
{
    if (width > maxSavedSide || height > maxSavedSide) {
        throw Exception("savePNG: Image too large.");
    }
}

void savePNG(std::string_view fileName, const Canvas& canvas)
{
    checkSavable(canvas.width(), canvas.height());
    // Creating the file empties an existing one, so it waits until only the
    // writing itself can fail: a failure before that costs the old file nothing.
    File file;
    writePng(file, canvas, [&] { file.create(fileName); });
    // Some file systems report a failed write only when the file is closed.
    file.close();
}

void savePNG(Stream& stream, const Canvas& canvas)
{
    writePng(stream, canvas, [] {});
}

extern "C" void pngWriteCallback(png_structp png, png_bytep data, size_t length) noexcept
{
    // libpng takes this function and the call as its I/O pointer together.
    PngCall& call = *PngCall::of(png);
    call.guard([&] {
        // libpng writes at most one chunk's piece at a time, below 2^31 bytes.
        check(length <= std::numeric_limits<std::uint32_t>::max());
        call.stream().writeFully(data, static_cast<std::uint32_t>(length));
    });
}

extern "C" void pngFlushCallback(png_structp) noexcept
{
}

}  // namespace vellir
