// Windows enforces share modes between the handles open on a file: while a
// File reads the input, others may read it too but not write it, and nobody
// may open the output that a File has created until it is closed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "file_fixture.h"
#include "stream/file.h"
#include "stream/stream_errors.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

bool fileOpens(const std::string& name, std::uint32_t mode)
{
    try {
        const File second(name, mode);
        return true;
    } catch (const OpenError&) {
        return false;
    }
}

// A File asks others to share what it asks for, so it could not open a file
// held for writing even if the holder allowed it. The C library's fopen shares
// reading and writing, as most programs do: when it is refused, the holder's
// share mode refused it.
bool othersOpen(const std::string& name, const char* mode)
{
    std::FILE* const second = std::fopen(name.c_str(), mode);
    if (second == nullptr) {
        return false;
    }
    std::fclose(second);
    return true;
}

TEST(FileSharing, OthersMayReadTheInputButNotWriteIt)
{
    const ScratchDir dir;
    const std::string input = (dir / "input.png").string();
    writeFileBytes(input, Bytes {'p', 'n', 'g'});
    {
        const File held(input, readAccess);
        EXPECT_TRUE(fileOpens(input, readAccess));
        EXPECT_TRUE(othersOpen(input, "rb"));
        EXPECT_FALSE(fileOpens(input, readAccess | writeAccess));
        EXPECT_FALSE(othersOpen(input, "r+b"));
    }
    EXPECT_TRUE(fileOpens(input, readAccess | writeAccess));
}

TEST(FileSharing, NobodyElseMayOpenTheOutput)
{
    const ScratchDir dir;
    const std::string output = (dir / "output.png").string();
    {
        File held;
        held.create(output);
        EXPECT_FALSE(othersOpen(output, "rb"));
        EXPECT_FALSE(othersOpen(output, "r+b"));
    }
    EXPECT_TRUE(othersOpen(output, "rb"));
    EXPECT_TRUE(othersOpen(output, "r+b"));
}

}  // namespace
}  // namespace vellir::testing
