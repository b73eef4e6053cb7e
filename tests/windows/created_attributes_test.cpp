// The attributes that the program gives blah.png, read back as Windows keeps
// them: those of an ordinary file, which dir and Explorer show and which a
// later run may replace. A hidden or system blah.png would be out of sight,
// and Windows refuses to create a file over one with either attribute.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

namespace fs = std::filesystem;

// Archive marks a file written since its last backup, as every new one is;
// normal is what a file with no other attribute reports.
constexpr DWORD ordinaryFile = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL;

// Wine keeps a file's attributes in an extended attribute of the Unix file,
// which not every file system has; where none is kept, no fault would show.
void requireAttributesKept(const fs::path& dir)
{
    const fs::path control = dir / "hidden-control";
    const HANDLE file
        = ::CreateFileW(control.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    const DWORD attributes = ::GetFileAttributesW(control.c_str());
    ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
        << "a file created hidden in " << dir << " does not read back as hidden: this file system keeps no "
        << "attributes, and the test cannot see blah.png's";
    fs::remove(control);
}

TEST(CreatedAttributes, BlahPngIsAnOrdinaryFile)
{
    const ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(requireAttributesKept(dir.path()));
    fs::copy_file(VELLIR_SAMPLE, dir / "blinded.png");

    const ProcessResult run = runProcess(VELLIR_COMPOSE, {}, {dir.path(), {}});

    ASSERT_EQ(run.status, 0) << run.out;
    const DWORD attributes = ::GetFileAttributesW((dir / "blah.png").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "no blah.png";
    EXPECT_EQ(attributes & ~ordinaryFile, 0u) << std::hex << "attributes 0x" << attributes << ", of which 0x"
                                              << (attributes & ~ordinaryFile) << " no ordinary file has";
}

}  // namespace
}  // namespace vellir::testing
