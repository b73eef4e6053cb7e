// The program is built without libpng: no shared-library dependency on it,
// and none of its functions linked in, so the run-time binding is the only
// way in.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/host_process.h"

namespace vellir::testing {
namespace {

std::string readelf(const std::vector<std::string>& arguments)
{
    const ProcessResult run = runHostProcess(VELLIR_READELF, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

TEST(ProgramLinkage, NoLibpngAmongTheNeededLibraries)
{
    std::istringstream dynamic(readelf({"-d", "-W", VELLIR_COMPOSE}));
    int needed = 0;
    for (std::string line; std::getline(dynamic, line);) {
        if (line.find("(NEEDED)") != std::string::npos) {
            ++needed;
            EXPECT_EQ(line.find("png"), std::string::npos) << line;
        }
    }
    // The C++ runtime at least is needed, so a listing without NEEDED lines
    // means it was not read.
    EXPECT_GT(needed, 0);
}

// A symbol line reads: number, value, size, type, binding, visibility,
// section index, name. A png_ function with a section index is one linked
// into the program.
TEST(ProgramLinkage, NoLibpngFunctionInsideTheProgram)
{
    std::istringstream symbols(readelf({"-s", "-W", VELLIR_COMPOSE}));
    int listed = 0;
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string number, value, size, type, binding, visibility, section, name;
        if (!(fields >> number >> value >> size >> type >> binding >> visibility >> section >> name)) {
            continue;
        }
        if (type != "FUNC") {
            continue;
        }
        ++listed;
        EXPECT_FALSE(name.starts_with("png_") && section != "UND") << line;
    }
    EXPECT_GT(listed, 0);  // a listing without functions was not read
}

}  // namespace
}  // namespace vellir::testing
