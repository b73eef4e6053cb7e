#pragma once

// libpng's header supplies the prototypes and constants only: the program is
// never linked against libpng, so a direct call to one of its functions fails
// to link, and every call goes through the table below.
#include <png.h>

#include "platform/platform.h"

namespace vellir {

// The libpng functions the codec binds at start-up, in binding order, as
// png_entry_list.h lists them. Each pointer has libpng's own prototype.
struct PngEntryPoints {
    platform::LibraryHandle library = nullptr;

#define VELLIR_PNG_ENTRY(name) decltype(&::name) name = nullptr;
#include "libpng/png_entry_list.h"
};

// The count is the interface the program requires, written a second time so
// that a change of the list is made on purpose.
inline constexpr int pngEntryPointCount = 28;
static_assert(sizeof(PngEntryPoints) == sizeof(platform::LibraryHandle) + pngEntryPointCount * sizeof(void (*)()),
              "the VELLIR_PNG_ENTRY lines of png_entry_list.h are not pngEntryPointCount: when a required libpng "
              "function was added or removed on purpose, set the count to the number of those lines");

// libpng functions the codec uses where the library has them and does without
// where it lacks them, the VELLIR_PNG_OPTIONAL_ENTRY lines of the list. They
// are looked up after the table above is bound, and a missing one is no
// failure: its entry stays null.
struct PngOptionalEntryPoints {
#define VELLIR_PNG_OPTIONAL_ENTRY(name) decltype(&::name) name = nullptr;
#include "libpng/png_entry_list.h"
};

// The version both creation calls pass: the series the codec is built and run
// against. libpng refuses an older caller's version, so none is given here.
inline constexpr const char* pngVersion = PNG_LIBPNG_VER_STRING;

// The tables, read-only for everyone but loadPngEntryPoints.
const PngEntryPoints& pngLibrary();
const PngOptionalEntryPoints& pngOptionalLibrary();

// Loads libpng by its platform file name, from a search that leaves out the
// working directory, and binds every entry in table order. Raises Exception
// "Unable to leave the working directory out of the search for <library>"
// when the system refuses that, "Unable to load <library>" when the library
// cannot be loaded, and "couldn't find <name> in <library>" for the first
// name it lacks.
// Then looks up the optional entries. The library is never unloaded.
void loadPngEntryPoints();

}  // namespace vellir
