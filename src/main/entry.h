#pragma once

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

}  // namespace vellir
