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

void loadPngEntryPoints()
{
    // A search that may reach the working directory is no search to load from.
    if (!platform::leaveWorkingDirectoryOutOfLibrarySearch()) {
        throw Exception("Unable to leave the working directory out of the search for " + libraryName());
    }
    entryPoints.library = platform::loadLibrary(libraryName().c_str());
    if (entryPoints.library == nullptr) {
        throw Exception("Unable to load " + libraryName());
    }
    // Name, string and member come from one spelling, so they cannot drift
    // apart. The optional entries come last in the list.
#define VELLIR_PNG_ENTRY(name) bindPngSymbol(entryPoints.name, #name);
#define VELLIR_PNG_OPTIONAL_ENTRY(name) findPngSymbol(optionalEntryPoints.name, #name);
#include "libpng/png_entry_list.h"
}

}  // namespace vellir
