// A program that makes libpng fail where no recovery point is set, under the
// program's entry, so that a test can check what the process does then. The
// first argument names the case. png_set_sig_bytes(9) is the one libpng call
// here that is sure to fail: a signature has only 8 bytes.

#include <string>

#include "libpng/png_call.h"
#include "libpng/png_entry_points.h"
#include "libpng/png_reader.h"
#include "main/entry.h"
#include "support/memory_stream.h"

namespace {

using vellir::pngLibrary;

void failOutsideRecovery(const vellir::Arguments& arguments)
{
    const vellir::PngEntryPoints& png = pngLibrary();
    const std::string which = arguments.size() > 1 ? arguments[1] : "";
    png_structp read
        = png.png_create_read_struct(vellir::pngVersion, nullptr, vellir::pngErrorCallback, vellir::pngWarningCallback);
    png_infop info = png.png_create_info_struct(read);
    vellir::testing::MemoryStream stream;
    vellir::PngCall call(stream, "probe: ");
    if (which != "before the I/O pointer") {
        png.png_set_read_fn(read, &call, vellir::pngReadCallback);
    }
    if (which == "after a run returned") {
        call.run([] {});
    }
    if (which == "read outside a run") {
        png.png_set_sig_bytes(read, 8);
        png.png_read_info(read, info);
    } else {
        png.png_set_sig_bytes(read, 9);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return vellir::runProgram(argc, argv, {vellir::loadPngEntryPoints}, failOutsideRecovery);
}
