#pragma once

// libpng's header supplies the prototypes and constants only: the program is
// never linked against libpng, so a direct call to one of its functions fails
// to link, and every call goes through the table below.
#include <png.h>

#include "platform/platform.h"

namespace vellir {

// The libpng functions the codec binds at start-up, in binding order. Each
// pointer has libpng's own prototype.
struct PngEntryPoints {
    platform::LibraryHandle library = nullptr;

    decltype(&::png_create_info_struct) png_create_info_struct = nullptr;
    decltype(&::png_create_read_struct) png_create_read_struct = nullptr;
    decltype(&::png_create_write_struct) png_create_write_struct = nullptr;
    decltype(&::png_destroy_read_struct) png_destroy_read_struct = nullptr;
    decltype(&::png_destroy_write_struct) png_destroy_write_struct = nullptr;
    decltype(&::png_get_IHDR) png_get_IHDR = nullptr;
    decltype(&::png_get_PLTE) png_get_PLTE = nullptr;
    decltype(&::png_get_io_ptr) png_get_io_ptr = nullptr;
    decltype(&::png_get_text) png_get_text = nullptr;
    decltype(&::png_get_rowbytes) png_get_rowbytes = nullptr;
    decltype(&::png_init_io) png_init_io = nullptr;
    decltype(&::png_read_image) png_read_image = nullptr;
    decltype(&::png_read_info) png_read_info = nullptr;
    decltype(&::png_read_row) png_read_row = nullptr;
    decltype(&::png_set_IHDR) png_set_IHDR = nullptr;
    decltype(&::png_set_packing) png_set_packing = nullptr;
    decltype(&::png_set_read_fn) png_set_read_fn = nullptr;
    decltype(&::png_set_sig_bytes) png_set_sig_bytes = nullptr;
    decltype(&::png_set_strip_16) png_set_strip_16 = nullptr;
    decltype(&::png_set_text) png_set_text = nullptr;
    decltype(&::png_set_write_fn) png_set_write_fn = nullptr;
    decltype(&::png_sig_cmp) png_sig_cmp = nullptr;
    decltype(&::png_write_end) png_write_end = nullptr;
    decltype(&::png_write_image) png_write_image = nullptr;
    decltype(&::png_write_info) png_write_info = nullptr;
    decltype(&::png_malloc) png_malloc = nullptr;
    decltype(&::png_set_rows) png_set_rows = nullptr;
    decltype(&::png_write_png) png_write_png = nullptr;
};

inline constexpr int pngEntryPointCount = 28;
static_assert(sizeof(PngEntryPoints) == sizeof(platform::LibraryHandle) + pngEntryPointCount * sizeof(void (*)()));

// libpng functions the codec uses where the library has them and does without
// where it lacks them. They are looked up after the table above is bound, and
// a missing one is no failure: its entry stays null.
struct PngOptionalEntryPoints {
    decltype(&::png_set_keep_unknown_chunks) png_set_keep_unknown_chunks = nullptr;
};

// The version both creation calls pass: the series the codec is built and run
// against. libpng refuses an older caller's version, so none is given here.
inline constexpr const char* pngVersion = PNG_LIBPNG_VER_STRING;

// The tables, read-only for everyone but loadPngEntryPoints.
const PngEntryPoints& pngLibrary();
const PngOptionalEntryPoints& pngOptionalLibrary();

// Loads libpng by its platform file name and binds every entry in table order.
// Raises Exception "Unable to load <library>" when the library cannot be
// loaded, and "couldn't find <name> in <library>" for the first name it lacks.
// Then looks up the optional entries. The library is never unloaded.
void loadPngEntryPoints();

}  // namespace vellir
