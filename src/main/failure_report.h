#pragma once

#include <exception>

namespace vellir {

// Writes the report of `error` on standard output, "Error: " and the error's
// report text; a failed allocation is reported as OutOfMemory. Any other
// exception is no error of ours: it is raised again, for std::terminate.
void reportFailure(const std::exception_ptr& error);

// For an error that cannot travel back to the entry's handler, because it
// arose where nothing may unwind and no recovery point is set: reports it
// exactly as the handler does and ends the process with status 1.
[[noreturn]] void endRun(std::exception_ptr error) noexcept;

}  // namespace vellir
