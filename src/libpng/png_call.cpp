#include "libpng/png_call.h"

#include <string>

#include "main/failure.h"

namespace vellir {

PngCall& PngCall::of(png_const_structrp png)
{
    return *static_cast<PngCall*>(pngLibrary().png_get_io_ptr(png));
}

bool PngCall::runUnderRecovery(PngCall& call, void (*step)(void*), void* context)
{
    if (setjmp(call.recovery_) != 0) {
        return false;
    }
    step(context);
    return true;
}

extern "C" void pngErrorCallback(png_structp png, png_const_charp message) noexcept
{
    PngCall& call = PngCall::of(png);
    call.guard([&] { throw Exception(std::string(call.errorPrefix()) + message); });
}

extern "C" void pngWarningCallback(png_structp, png_const_charp) noexcept
{
}

}  // namespace vellir
