// A close that the system refuses may mean that written data never reached
// the file, so closeFile must say so rather than report success.

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/bytes.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

// A handle that is closed already cannot be closed again, on every system;
// nothing runs between the two closes that could take its number.
TEST(CloseFile, ReportsAHandleThatCannotBeClosed)
{
    const ScratchDir dir;
    const std::string name = (dir / "file").string();
    writeFileBytes(name, {});
    const platform::FileHandle file = platform::openExistingFile(name.c_str(), {.read = true});
    ASSERT_NE(file, platform::noFile);

    ASSERT_TRUE(platform::closeFile(file));
    EXPECT_FALSE(platform::closeFile(file));
}

}  // namespace
}  // namespace vellir::testing
