// Binding the real libpng: every entry of the table is filled, each with
// the address the library exports under that entry's own name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>

#include "libpng/png_entry_points.h"

namespace vellir {
namespace {

struct Entry {
    const char* name;
    void* address;
};

template <typename Function>
void* address(Function function)
{
    return reinterpret_cast<void*>(function);
}

// The table's members, listed here by hand so that a member bound to the
// wrong name shows.
std::array<Entry, pngEntryPointCount> entries(const PngEntryPoints& t)
{
    return {{
        {"png_create_info_struct", address(t.png_create_info_struct)},
        {"png_create_read_struct", address(t.png_create_read_struct)},
        {"png_create_write_struct", address(t.png_create_write_struct)},
        {"png_destroy_read_struct", address(t.png_destroy_read_struct)},
        {"png_destroy_write_struct", address(t.png_destroy_write_struct)},
        {"png_get_IHDR", address(t.png_get_IHDR)},
        {"png_get_PLTE", address(t.png_get_PLTE)},
        {"png_get_io_ptr", address(t.png_get_io_ptr)},
        {"png_get_text", address(t.png_get_text)},
        {"png_get_rowbytes", address(t.png_get_rowbytes)},
        {"png_init_io", address(t.png_init_io)},
        {"png_read_image", address(t.png_read_image)},
        {"png_read_info", address(t.png_read_info)},
        {"png_read_row", address(t.png_read_row)},
        {"png_set_IHDR", address(t.png_set_IHDR)},
        {"png_set_packing", address(t.png_set_packing)},
        {"png_set_read_fn", address(t.png_set_read_fn)},
        {"png_set_sig_bytes", address(t.png_set_sig_bytes)},
        {"png_set_strip_16", address(t.png_set_strip_16)},
        {"png_set_text", address(t.png_set_text)},
        {"png_set_write_fn", address(t.png_set_write_fn)},
        {"png_sig_cmp", address(t.png_sig_cmp)},
        {"png_write_end", address(t.png_write_end)},
        {"png_write_image", address(t.png_write_image)},
        {"png_write_info", address(t.png_write_info)},
        {"png_malloc", address(t.png_malloc)},
        {"png_set_rows", address(t.png_set_rows)},
        {"png_write_png", address(t.png_write_png)},
    }};
}

// One test, because the table is process-wide: it is empty before the one
// load and bound after it.
TEST(PngEntryPoints, EmptyUntilLoadedThenEveryEntryIsTheLibrarysOwn)
{
    EXPECT_EQ(pngLibrary().library, nullptr);
    for (const Entry& entry : entries(pngLibrary())) {
        EXPECT_EQ(entry.address, nullptr) << entry.name;
    }

    ASSERT_NO_THROW(loadPngEntryPoints());

    void* const library = ::dlopen("libpng16.so.16", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "loading left no libpng16.so.16 in the process";
    EXPECT_EQ(pngLibrary().library, library);
    for (const Entry& entry : entries(pngLibrary())) {
        SCOPED_TRACE(entry.name);
        EXPECT_NE(entry.address, nullptr);
        EXPECT_EQ(entry.address, ::dlsym(library, entry.name));
    }
    ::dlclose(library);  // drops only the reference taken here
}

}  // namespace
}  // namespace vellir
