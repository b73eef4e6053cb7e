#include "libpng/png_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "libpng/png_call.h"
#include "libpng/png_converters.h"
#include "main/checks.h"
#include "stream/file.h"

namespace vellir {

namespace {

constexpr int signatureSize = 8;

// The read structures, destroyed however the load ends.
struct PngReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;

    PngReadStructs() = default;
    PngReadStructs(const PngReadStructs&) = delete;
    PngReadStructs& operator=(const PngReadStructs&) = delete;
    ~PngReadStructs()
    {
        if (png != nullptr) {
            pngLibrary().png_destroy_read_struct(&png, info != nullptr ? &info : nullptr,
                                                 endInfo != nullptr ? &endInfo : nullptr);
        }
    }
};

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlaceMethod = 0;
    int compressionMethod = 0;
    int filterMethod = 0;
    std::size_t rowBytes = 0;
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// The bytes of a row of `columns` pixels as libpng delivers it.
std::uint64_t rowBytesFor(std::uint64_t columns, const PngHeader& header)
{
    const auto bitsPerPixel = static_cast<std::uint64_t>(channelsOf(header.colourType) * header.bitDepth);
    return (columns * bitsPerPixel + 7) / 8;
}

// Refuses, before anything is allocated, a header whose buffers would not fit
// in memory's counts or whose image would exceed a canvas.
void checkSizes(const PngHeader& header)
{
    check(header.width != 0 && header.height != 0);
    if (!canvasFits(header.width, header.height)
        || header.rowBytes > std::numeric_limits<std::size_t>::max() / header.height) {
        throw Exception("loadPNG: Image too large.");
    }
    // The converters walk `width` pixels of each row; libpng's row size must hold them.
    check(header.rowBytes >= rowBytesFor(header.width, header));
}

std::vector<Pixel> readPalette(PngCall& call, const PngReadStructs& structs)
{
    png_colorp entries = nullptr;
    int count = 0;
    call.run([&] { pngLibrary().png_get_PLTE(structs.png, structs.info, &entries, &count); });
    std::vector<Pixel> palette;
    for (int i = 0; i < count; ++i) {
        palette.push_back(packOpaquePixel(entries[i].blue, entries[i].green, entries[i].red));
    }
    return palette;
}

struct FreeBytes {
    void operator()(png_byte* bytes) const { std::free(bytes); }
};
using ByteBuffer = std::unique_ptr<png_byte[], FreeBytes>;

// Zeroed bytes. A large block comes from the system already zeroed and is not
// touched here, so a file that ends early costs only the rows it delivered.
ByteBuffer allocateBytes(std::size_t size)
{
    return checkAllocated(ByteBuffer(static_cast<png_byte*>(std::calloc(size, 1))));
}

// The program uses no ancillary chunk. Skipped, each is read through in small
// pieces and checked, instead of being held whole at the length it declares.
void skipAncillaryChunks(PngCall& call, const PngReadStructs& structs)
{
    const auto keepUnknownChunks = pngOptionalLibrary().png_set_keep_unknown_chunks;
    if (keepUnknownChunks != nullptr) {
        call.run([&] { keepUnknownChunks(structs.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1); });
    }
}

void readRow(PngCall& call, const PngReadStructs& structs, png_byte* row)
{
    call.run([&] { pngLibrary().png_read_row(structs.png, row, nullptr); });
}

// The rows go straight into one buffer of height × row size, then become pixels.
void readNonInterlaced(PngCall& call, const PngReadStructs& structs, const PngHeader& header, RowConverter convert,
                       std::span<const Pixel> palette, Pixel* pixels)
{
    const auto raw = allocateBytes(header.rowBytes * header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) {
        readRow(call, structs, raw.get() + header.rowBytes * y);
    }
    for (png_uint_32 y = 0; y < header.height; ++y) {
        convert(raw.get() + header.rowBytes * y, header.width, pixels + std::size_t {header.width} * y, palette);
    }
}

// Where each Adam7 pass takes its pixels from: its first column and row, and
// the steps between them.
struct Adam7Pass {
    png_uint_32 firstColumn;
    png_uint_32 firstRow;
    png_uint_32 columnStep;
    png_uint_32 rowStep;

    // How many of `size` positions fall on this pass, starting at `first`.
    static png_uint_32 count(png_uint_32 size, png_uint_32 first, png_uint_32 step)
    {
        return size > first ? (size - first + step - 1) / step : 0;
    }
    png_uint_32 columns(png_uint_32 width) const { return count(width, firstColumn, columnStep); }
    png_uint_32 rows(png_uint_32 height) const { return count(height, firstRow, rowStep); }
};

constexpr std::array<Adam7Pass, 7> adam7Passes {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

// The size of one Adam7 pass of an image: its pixels across and down, and the
// bytes of one of its rows as libpng delivers it.
struct PassSize {
    png_uint_32 columns;
    png_uint_32 rows;
    std::size_t rowBytes;

    PassSize(const Adam7Pass& pass, const PngHeader& header)
        : columns(pass.columns(header.width)), rows(pass.rows(header.height)),
          // Within the image's row size, which checkSizes bounded.
          rowBytes(static_cast<std::size_t>(rowBytesFor(columns, header)))
    {
    }
    bool isEmpty() const { return columns == 0 || rows == 0; }
};

// Converts rows of a pass and places their pixels where the pass takes them
// from. A row of an early pass lands on whole rows of the image, a few pixels
// on each.
class PassPlacer {
public:
    PassPlacer(RowConverter convert, std::span<const Pixel> palette, png_uint_32 width, Pixel* pixels)
        : convert_(convert), palette_(palette), width_(width), pixels_(pixels), rowPixels_(allocatePixels(width))
    {
    }

    void place(const Adam7Pass& pass, const PassSize& size, png_uint_32 passY, const png_byte* raw) const
    {
        convert_(raw, size.columns, rowPixels_.get(), palette_);
        Pixel* row = pixels_ + std::size_t {width_} * (pass.firstRow + passY * pass.rowStep);
        for (png_uint_32 passX = 0; passX < size.columns; ++passX) {
            row[pass.firstColumn + passX * pass.columnStep] = rowPixels_[passX];
        }
    }

private:
    RowConverter convert_;
    std::span<const Pixel> palette_;
    png_uint_32 width_;
    Pixel* pixels_;
    PixelBuffer rowPixels_;
};

// How many of the first passes are held back as libpng delivers them: as many
// as fit together in one byte a pixel, a quarter of the image's pixel bytes.
// Placed at once, a short file's first passes would touch whole rows of an
// image it never fills; held, they cost what they hold, and a whole image
// costs about a quarter more. The passes after them are placed as they
// arrive; by then the file has shown that it holds the held ones, whose cost
// is a quarter of the image's pixels, and the rows that the held ones are
// placed into follow the rows that arrive. The pixels are counted as if
// the image filled whole 8 × 8 blocks of the pattern, so that an odd size,
// whose passes round up, holds the passes that an even one does.
std::size_t heldPassCount(const PngHeader& header)
{
    const auto wholeBlocks = [](png_uint_32 size) { return (std::uint64_t {size} + 7) / 8 * 8; };
    const std::uint64_t budget = wholeBlocks(header.width) * wholeBlocks(header.height);
    std::uint64_t held = 0;
    std::size_t count = 0;
    for (const Adam7Pass& pass : adam7Passes) {
        const PassSize size(pass, header);
        held += std::uint64_t {size.rows} * size.rowBytes;
        if (held > budget) {
            break;
        }
        ++count;
    }
    return count;
}

// The held passes, kept as libpng delivers them and placed into the image no
// further down than the file's data has reached, each freed once it is all
// placed.
class HeldPasses {
public:
    HeldPasses(const PngHeader& header, const PassPlacer& placer)
        : header_(header), placer_(placer), count_(heldPassCount(header))
    {
    }

    bool holds(std::size_t pass) const { return pass < count_; }

    void hold(std::size_t pass, png_uint_32 passY, const png_byte* row)
    {
        const PassSize size(adam7Passes[pass], header_);
        if (passY == 0) {
            rows_[pass] = allocateBytes(size.rowBytes * size.rows);
            bytes_ += size.rowBytes * size.rows;
        }
        std::memcpy(rows_[pass].get() + size.rowBytes * passY, row, size.rowBytes);
    }

    // What the held passes take, once they are all in.
    std::uint64_t bytes() const { return bytes_; }

    // Places the held rows that fall on image rows up to `lastRow`.
    void placeThrough(std::uint64_t lastRow)
    {
        for (std::size_t p = 0; p < count_; ++p) {
            if (rows_[p] == nullptr) {
                continue;
            }
            const Adam7Pass& pass = adam7Passes[p];
            const PassSize size(pass, header_);
            for (; placed_[p] < size.rows && pass.firstRow + std::uint64_t {placed_[p]} * pass.rowStep <= lastRow;
                 ++placed_[p]) {
                placer_.place(pass, size, placed_[p], rows_[p].get() + size.rowBytes * placed_[p]);
            }
            if (placed_[p] == size.rows) {
                rows_[p].reset();
            }
        }
    }

    void placeAll() { placeThrough(header_.height); }

private:
    const PngHeader& header_;
    const PassPlacer& placer_;
    std::size_t count_;
    std::array<ByteBuffer, adam7Passes.size()> rows_;
    std::array<png_uint_32, adam7Passes.size()> placed_ {};
    std::uint64_t bytes_ = 0;
};

// libpng delivers the seven passes in turn, each as its own small image, and
// skips the empty ones. A row of a pass placed at once takes the held rows
// above the next row of its pass with it: a short file touches no image row
// below what its data reached, however few pages a row spans. Once four times
// the bytes delivered cover the image's pixels and the held passes together,
// placing the rest costs no more than the file has shown it holds, and the
// held passes are placed whole and freed, so a complete file spends on them
// what it did when they were placed at the first row of the next pass.
void readInterlaced(PngCall& call, const PngReadStructs& structs, const PngHeader& header, RowConverter convert,
                    std::span<const Pixel> palette, Pixel* pixels)
{
    // libpng writes an image row's worth of bytes even for the row of a pass.
    const auto passRow = allocateBytes(header.rowBytes);
    const PassPlacer placer(convert, palette, header.width, pixels);
    HeldPasses held(header, placer);
    const std::uint64_t imageBytes = std::uint64_t {header.width} * header.height * sizeof(Pixel);
    std::uint64_t delivered = 0;
    for (std::size_t p = 0; p < adam7Passes.size(); ++p) {
        const Adam7Pass& pass = adam7Passes[p];
        const PassSize size(pass, header);
        if (size.isEmpty()) {
            continue;
        }
        for (png_uint_32 passY = 0; passY < size.rows; ++passY) {
            readRow(call, structs, passRow.get());
            delivered += size.rowBytes;
            if (held.holds(p)) {
                held.hold(p, passY, passRow.get());
                continue;
            }
            if (4 * delivered >= imageBytes + held.bytes()) {
                held.placeAll();
            } else {
                held.placeThrough(pass.firstRow + std::uint64_t {passY + 1} * pass.rowStep - 1);
            }
            placer.place(pass, size, passY, passRow.get());
        }
    }
    held.placeAll();
}

}  // namespace

std::unique_ptr<Canvas> loadPNG(std::string_view fileName, ImageSizeCheck checkSize)
{
    File file(fileName, readAccess);
    return loadPNG(file, checkSize);
}

std::unique_ptr<Canvas> loadPNG(Stream& stream, ImageSizeCheck checkSize)
{
    const PngEntryPoints& png = pngLibrary();

    std::array<png_byte, signatureSize> signature {};
    if (stream.read(std::as_writable_bytes(std::span(signature))) != signatureSize) {
        throw Exception("Unable to read PNG header.");
    }
    if (png.png_sig_cmp(signature.data(), 0, signatureSize) != 0) {
        throw Exception("File is not a PNG image.");
    }

    PngCall call(stream, "loadPNG: ");
    PngReadStructs structs;
    structs.png = png.png_create_read_struct(pngVersion, nullptr, pngErrorCallback, pngWarningCallback);
    if (structs.png == nullptr) {
        throw Exception("Couldn't allocate png struct.");
    }
    structs.info = png.png_create_info_struct(structs.png);
    if (structs.info == nullptr) {
        throw Exception("Couldn't allocate PNG info block");
    }
    structs.endInfo = png.png_create_info_struct(structs.png);
    if (structs.endInfo == nullptr) {
        throw Exception("Couldn't allocate PNG end info block");
    }
    png.png_set_read_fn(structs.png, &call, pngReadCallback);
    png.png_set_sig_bytes(structs.png, signatureSize);
    skipAncillaryChunks(call, structs);

    PngHeader header;
    call.run([&] {
        png.png_read_info(structs.png, structs.info);
        png.png_get_IHDR(structs.png, structs.info, &header.width, &header.height, &header.bitDepth, &header.colourType,
                         &header.interlaceMethod, &header.compressionMethod, &header.filterMethod);
        header.rowBytes = png.png_get_rowbytes(structs.png, structs.info);
    });

    const RowConverter convert = converterFor(header.colourType, header.bitDepth);
    if (convert == nullptr) {
        throw Exception("loadPNG: Unknown pixel format.");
    }
    checkSizes(header);
    if (checkSize != nullptr) {
        checkSize(header.width, header.height);
    }
    PixelBuffer pixels = allocatePixels(std::size_t {header.width} * header.height);
    const std::vector<Pixel> palette
        = header.colourType == PNG_COLOR_TYPE_PALETTE ? readPalette(call, structs) : std::vector<Pixel>();

    if (header.interlaceMethod == PNG_INTERLACE_NONE) {
        readNonInterlaced(call, structs, header, convert, palette, pixels.get());
    } else {
        readInterlaced(call, structs, header, convert, palette, pixels.get());
    }
    return std::make_unique<Canvas>(std::move(pixels), header.width, header.height);
}

extern "C" void pngReadCallback(png_structp png, png_bytep data, size_t length) noexcept
{
    // libpng takes this function and the call as its I/O pointer together.
    PngCall& call = *PngCall::of(png);
    call.guard([&] {
        // libpng asks for at most one chunk's length, below 2^31.
        check(length <= std::numeric_limits<std::uint32_t>::max());
        call.stream().readFully(data, static_cast<std::uint32_t>(length));
    });
}

}  // namespace vellir
