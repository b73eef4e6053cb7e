// Binding the real libpng: every entry of the tables is filled, each with
// the address the library exports under that entry's own name; the real
// library has the optional entries too.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "libpng/png_entry_points.h"
#include "platform/platform.h"
#include "support/shared_library.h"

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

// Every member with the name it is bound under, as the entry list gives them.
std::array<Entry, pngEntryPointCount> entries(const PngEntryPoints& t)
{
    return {{
#define VELLIR_PNG_ENTRY(name) {#name, address(t.name)},
#include "libpng/png_entry_list.h"
    }};
}

std::vector<Entry> optionalEntries(const PngOptionalEntryPoints& t)
{
    return {
#define VELLIR_PNG_OPTIONAL_ENTRY(name) {#name, address(t.name)},
#include "libpng/png_entry_list.h"
    };
}

// One test, because the table is process-wide: it is empty before the one
// load and bound after it.
TEST(PngEntryPoints, EmptyUntilLoadedThenEveryEntryIsTheLibrarysOwn)
{
    EXPECT_EQ(pngLibrary().library, nullptr);
    for (const Entry& entry : entries(pngLibrary())) {
        EXPECT_EQ(entry.address, nullptr) << entry.name;
    }
    ASSERT_FALSE(optionalEntries(pngOptionalLibrary()).empty());
    for (const Entry& entry : optionalEntries(pngOptionalLibrary())) {
        EXPECT_EQ(entry.address, nullptr) << entry.name;
    }

    ASSERT_NO_THROW(loadPngEntryPoints());

    void* const library = testing::loadedLibrary(std::string(platform::pngLibraryName));
    ASSERT_NE(library, nullptr) << "loading left no " << platform::pngLibraryName << " in the process";
    EXPECT_EQ(pngLibrary().library, library);
    std::vector<Entry> bound = optionalEntries(pngOptionalLibrary());
    for (const Entry& entry : entries(pngLibrary())) {
        bound.push_back(entry);
    }
    for (const Entry& entry : bound) {
        SCOPED_TRACE(entry.name);
        EXPECT_NE(entry.address, nullptr);
        EXPECT_EQ(entry.address, testing::librarySymbol(library, entry.name));
    }
}

}  // namespace
}  // namespace vellir
