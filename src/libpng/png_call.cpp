/*
 * Holds the recovery end of the path an error takes out of libpng, and the callbacks libpng
 * reports through. The error callback finds its PngCall by the I/O pointer and throws inside
 * guard, which jumps back to runUnderRecovery; that returns false, and run rethrows the kept
 * error.
 */
#include "libpng/png_call.h"

#include <string>

#include "main/failure.h"

namespace vellir {

PngCall* PngCall::of(png_const_structrp png)
{
    return static_cast<PngCall*>(pngLibrary().png_get_io_ptr(png));
}

bool PngCall::runUnderRecovery(PngCall& call, void (*step)(void*), void* context)
{
    if (setjmp(call.recovery_) != 0) {
        call.recovering_ = false;
        return false;
    }
    // Set only once setjmp has filled recovery_, so that guard cannot jump to an unset point.
    call.recovering_ = true;
    step(context);
    call.recovering_ = false;
    return true;
}

namespace {

// Without a call there is no recovery point either: the error ends the run here.
[[noreturn]] void failWithoutCall(png_const_charp message) noexcept
{
    try {
        throw Exception(std::string("libpng: ") + message);
    } catch (...) {
        endRun(std::current_exception());
    }
}

}  // namespace

extern "C" void pngErrorCallback(png_structp png, png_const_charp message) noexcept
{
    PngCall* call = PngCall::of(png);
    if (call == nullptr) {
        failWithoutCall(message);
    }
    call->guard([&] { throw Exception(std::string(call->errorPrefix()) + message); });
}

extern "C" void pngWarningCallback(png_structp, png_const_charp) noexcept
{
}

}  // namespace vellir
