#pragma once

#include <csetjmp>
#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

#include "libpng/png_entry_points.h"
#include "main/failure_report.h"
#include "stream/stream.h"

namespace vellir {

// What one reader or writer call shares with the callbacks that libpng makes:
// the stream, libpng's recovery point, and the C++ error that must cross
// libpng's C frames. libpng hands it back to the callbacks as its I/O pointer.
//
// No C++ exception may unwind through libpng's frames. A callback that meets
// an error keeps it here and leaves libpng by longjmp to the recovery point,
// where `run` raises it again, unchanged; a libpng error becomes an Exception
// of the call's prefix and libpng's own text. Should libpng fail while no
// `run` is under way, there is no recovery point to go back to, and the error
// ends the run where it stands (endRun) rather than jump into a stale one.
class PngCall {
public:
    PngCall(Stream& stream, std::string_view errorPrefix) : stream_(stream), errorPrefix_(errorPrefix) { }
    PngCall(const PngCall&) = delete;
    PngCall& operator=(const PngCall&) = delete;

    // The call whose I/O pointer `png` holds, or null before one is set.
    static PngCall* of(png_const_structrp png);

    Stream& stream() { return stream_; }
    std::string_view errorPrefix() const { return errorPrefix_; }

    // Runs `step` under the recovery point and raises again whatever error
    // left libpng. The step makes libpng calls and holds no object that needs
    // destroying while one of them runs: capture by reference.
    template <typename Step>
    void run(Step&& step)
    {
        using Callable = std::remove_reference_t<Step>;
        static_assert(std::is_trivially_destructible_v<Callable>,
                      "a libpng step must capture nothing that needs destroying: libpng leaves it by longjmp, "
                      "which skips destructors");
        if (!runUnderRecovery(
                *this, [](void* context) { (*static_cast<Callable*>(context))(); }, &step)) {
            std::rethrow_exception(std::exchange(pending_, nullptr));
        }
    }

    // For callbacks: runs `action`; if it raises, keeps the error and leaves
    // libpng by the recovery point.
    template <typename Action>
    void guard(Action&& action) noexcept
    {
        try {
            action();
            return;
        } catch (...) {
            pending_ = std::current_exception();
        }
        if (!recovering_) {
            endRun(std::exchange(pending_, nullptr));
        }
        std::longjmp(recovery_, 1);
    }

private:
    // Owns nothing, so the longjmp back into it skips no destructor.
    static bool runUnderRecovery(PngCall& call, void (*step)(void*), void* context);

    Stream& stream_;
    std::string_view errorPrefix_;
    std::jmp_buf recovery_;
    // Whether recovery_ is set by a `run` that has not yet returned.
    bool recovering_ = false;
    std::exception_ptr pending_;
};

extern "C" {
// libpng's error function: raises Exception(prefix + message) past libpng;
// with no call as the I/O pointer yet, the prefix is "libpng: ".
void pngErrorCallback(png_structp png, png_const_charp message) noexcept;
// libpng's warning function: warnings are dropped, so a run stays silent.
void pngWarningCallback(png_structp png, png_const_charp message) noexcept;
}

}  // namespace vellir
