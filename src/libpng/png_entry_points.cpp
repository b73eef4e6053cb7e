#include "libpng/png_entry_points.h"

#include <string>
#include <string_view>

#include "main/failure.h"

namespace vellir {

namespace {

PngEntryPoints entryPoints;
PngOptionalEntryPoints optionalEntryPoints;

std::string libraryName()
{
    return std::string(platform::pngLibraryName);
}

// Looks `name` up in the loaded library and stores its address in `entry`,
// null when there is none.
template <typename Function>
void findPngSymbol(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(platform::findSymbol(entryPoints.library, name));
}

// As findPngSymbol, and raises "couldn't find <name> in <library>" when there is none.
template <typename Function>
void bindPngSymbol(Function& entry, std::string_view name)
{
    const std::string symbol(name);
    findPngSymbol(entry, symbol.c_str());
    if (entry == nullptr) {
        throw Exception("couldn't find " + symbol + " in " + libraryName());
    }
}

}  // namespace

const PngEntryPoints& pngLibrary()
{
    return entryPoints;
}

const PngOptionalEntryPoints& pngOptionalLibrary()
{
    return optionalEntryPoints;
}

// Name, string and member come from one spelling, so they cannot drift apart.
#define VELLIR_BIND(name) bindPngSymbol(entryPoints.name, #name)

void loadPngEntryPoints()
{
    entryPoints.library = platform::loadLibrary(libraryName().c_str());
    if (entryPoints.library == nullptr) {
        throw Exception("Unable to load " + libraryName());
    }
    VELLIR_BIND(png_create_info_struct);
    VELLIR_BIND(png_create_read_struct);
    VELLIR_BIND(png_create_write_struct);
    VELLIR_BIND(png_destroy_read_struct);
    VELLIR_BIND(png_destroy_write_struct);
    VELLIR_BIND(png_get_IHDR);
    VELLIR_BIND(png_get_PLTE);
    VELLIR_BIND(png_get_io_ptr);
    VELLIR_BIND(png_get_text);
    VELLIR_BIND(png_get_rowbytes);
    VELLIR_BIND(png_init_io);
    VELLIR_BIND(png_read_image);
    VELLIR_BIND(png_read_info);
    VELLIR_BIND(png_read_row);
    VELLIR_BIND(png_set_IHDR);
    VELLIR_BIND(png_set_packing);
    VELLIR_BIND(png_set_read_fn);
    VELLIR_BIND(png_set_sig_bytes);
    VELLIR_BIND(png_set_strip_16);
    VELLIR_BIND(png_set_text);
    VELLIR_BIND(png_set_write_fn);
    VELLIR_BIND(png_sig_cmp);
    VELLIR_BIND(png_write_end);
    VELLIR_BIND(png_write_image);
    VELLIR_BIND(png_write_info);
    VELLIR_BIND(png_malloc);
    VELLIR_BIND(png_set_rows);
    VELLIR_BIND(png_write_png);
    findPngSymbol(optionalEntryPoints.png_set_keep_unknown_chunks, "png_set_keep_unknown_chunks");
}

#undef VELLIR_BIND

}  // namespace vellir
