#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

namespace vellir {

using Arguments = std::vector<std::string>;
using StartupRoutine = void (*)();
using MainSequence = void (*)(const Arguments& arguments);

// Runs the start-up routines, then `mainSequence` with the command line, all
// under the program's one failure handler, and returns the exit status: 0
// after success, 1 after a failure, which is reported as one line on
// standard output, "Error: " and the error's report text. Faults during the
// run are reported the same way.
int runProgram(int argc, char** argv, std::initializer_list<StartupRoutine> startupRoutines, MainSequence mainSequence);

// For an error that cannot travel back to runProgram's handler, because it
// arose where nothing may unwind and no recovery point is set: reports it
// exactly as the handler does and ends the process with status 1.
[[noreturn]] void endRun(std::exception_ptr error) noexcept;

}  // namespace vellir
