// Must not compile: this step owns a string, whose destructor libpng's longjmp
// would skip. The build test compiles it and looks for PngCall::run's refusal.

#include <string>

#include "libpng/png_call.h"

void stepOwningAString(vellir::PngCall& call)
{
    const std::string owned = "would leak on the jump";
    call.run([owned] { static_cast<void>(owned.size()); });
}
