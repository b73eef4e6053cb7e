// Opening and creating files by name: the one message for every reason a
// name fails, and names as exact byte strings of a given length.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "file_fixture.h"
#include "stream/file.h"
#include "stream/stream_errors.h"
#include "support/by_label.h"
#include "support/failure_of.h"
#include "support/locked_file.h"
#include "support/scratch_dir.h"
#include "support/skip.h"

namespace vellir::testing {
namespace {

namespace fs = std::filesystem;

// Runs in a scratch directory holding a file "present.bin", a directory
// "folder" and a file "locked.bin" that nobody else may open, so names can be
// written as the program writes them: relative and plain.
class NamedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFileBytes(dir_ / "present.bin", Bytes {'o', 'k'});
        fs::create_directory(dir_ / "folder");
        writeFileBytes(dir_ / "locked.bin", Bytes {'n', 'o'});
        locked_ = std::make_unique<LockedFile>(dir_ / "locked.bin");
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        locked_.reset();
    }

    bool lockBinds() const { return locked_->binds(); }

    ScratchDir dir_;
    std::unique_ptr<LockedFile> locked_;
    fs::path previous_;
};

struct NameCase {
    const char* label;
    const char* name;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.label;
}

class OpenFailure : public NamedFileTest, public ::testing::WithParamInterface<NameCase> { };

TEST_P(OpenFailure, RaisesOpenErrorNamingTheFile)
{
    const NameCase& c = GetParam();
    if (std::string_view(c.name) == "locked.bin" && !lockBinds()) {
        VELLIR_SKIP("this user reads files whatever their permission bits");
    }
    EXPECT_EQ(failureOf([&] { File file(c.name, readAccess); }), std::string("OpenError: ") + c.message);
    File file;
    EXPECT_EQ(failureOf([&] { file.open(c.name, readAccess | writeAccess); }), std::string("OpenError: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenFailure,
    ::testing::Values(NameCase {"missing", "blinded.png", "file 'blinded.png' not found"},
                      NameCase {"empty", "", "file '' not found"},
                      NameCase {"directory", "folder", "file 'folder' not found"},
                      NameCase {"throughAFile", "present.bin/inner", "file 'present.bin/inner' not found"},
                      NameCase {"missingDirectory", "nowhere/blinded.png", "file 'nowhere/blinded.png' not found"},
                      NameCase {"leadingSpace", " present.bin", "file ' present.bin' not found"},
                      NameCase {"noPermission", "locked.bin", "file 'locked.bin' not found"}),
    ByLabel {});

class CreateFailure : public NamedFileTest, public ::testing::WithParamInterface<NameCase> { };

TEST_P(CreateFailure, RaisesCreateErrorNamingTheFile)
{
    const NameCase& c = GetParam();
    if (std::string_view(c.name) == "locked.bin" && !lockBinds()) {
        VELLIR_SKIP("this user writes files whatever their permission bits");
    }
    File file;
    EXPECT_EQ(failureOf([&] { file.create(c.name); }), std::string("CreateError: ") + c.message);
    EXPECT_EQ(failureOf([&] { file.create(c.name, readAccess | writeAccess); }),
              std::string("CreateError: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CreateFailure,
    ::testing::Values(NameCase {"missingDirectory", "nowhere/blah.png", "unable to create file 'nowhere/blah.png'"},
                      NameCase {"empty", "", "unable to create file ''"},
                      NameCase {"directory", "folder", "unable to create file 'folder'"},
                      NameCase {"throughAFile", "present.bin/inner", "unable to create file 'present.bin/inner'"},
                      NameCase {"noPermission", "locked.bin", "unable to create file 'locked.bin'"}),
    ByLabel {});

// Opening is never creating, whatever the access mode.
TEST_F(NamedFileTest, OpeningForWritingDoesNotCreate)
{
    EXPECT_EQ(failureOf([] { File file("new.bin", writeAccess); }), "OpenError: file 'new.bin' not found");
    EXPECT_FALSE(fs::exists("new.bin"));
}

// A name is its length's bytes, wherever it sits in a longer buffer: the
// bytes after it are neither part of the name nor of the message.
struct ViewCase {
    const char* label;
    const char* buffer;
    std::size_t offset;
    std::size_t length;
    const char* failure;  // the OpenError message, or null when the open succeeds
};

std::ostream& operator<<(std::ostream& out, const ViewCase& c)
{
    return out << c.label;
}

class NameView : public NamedFileTest, public ::testing::WithParamInterface<ViewCase> { };

TEST_P(NameView, OpensExactlyTheViewedName)
{
    const ViewCase& c = GetParam();
    const std::string buffer = c.buffer;
    const std::string_view name = std::string_view(buffer).substr(c.offset, c.length);
    if (c.failure != nullptr) {
        EXPECT_EQ(failureOf([&] { File file(name, readAccess); }), std::string("OpenError: ") + c.failure);
        return;
    }
    File file(name, readAccess);
    std::array<std::uint8_t, 2> content {};
    file.readFully(content.data(), 2);
    EXPECT_EQ(content, (std::array<std::uint8_t, 2> {'o', 'k'}));
}

INSTANTIATE_TEST_SUITE_P(
    Views, NameView,
    ::testing::Values(ViewCase {"prefix", "present.binXYZ", 0, 11, nullptr},
                      ViewCase {"middle", "../present.bin.part", 3, 11, nullptr},
                      ViewCase {"prefixOfMissing", "absent.bin~tail", 0, 10, "file 'absent.bin' not found"},
                      ViewCase {"shorterThanAFile", "present.bin", 0, 7, "file 'present' not found"}),
    ByLabel {});

TEST_F(NamedFileTest, CreatesExactlyTheViewedName)
{
    const std::string buffer = "made.bin.part";
    {
        File file;
        file.create(std::string_view(buffer).substr(0, 8));
    }
    EXPECT_TRUE(fs::is_regular_file("made.bin"));
    EXPECT_FALSE(fs::exists("made.bin.part"));
    EXPECT_FALSE(fs::exists("made"));
}

// The bytes of a name reach the system unchanged: no character-set
// conversion, and bytes that are no valid UTF-8 pass as they are.
TEST_F(NamedFileTest, NameBytesPassUnchanged)
{
    for (const std::string name : {"caf\xC3\xA9.bin", "\xFF\xFE.bin", "two words.bin"}) {
        SCOPED_TRACE(::testing::PrintToString(name));
        {
            File file;
            file.create(name);
            file.writeFully(name.data(), static_cast<std::uint32_t>(name.size()));
        }
        bool listed = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
            listed = listed || entry.path().filename().string() == name;
        }
        EXPECT_TRUE(listed);
        File file(name, readAccess);
        std::string back(name.size(), '\0');
        file.readFully(back.data(), static_cast<std::uint32_t>(back.size()));
        EXPECT_EQ(back, name);
    }
}

// An existing file is cut to nothing as soon as it is created, before any
// write and while it is still open.
TEST_F(NamedFileTest, CreateEmptiesAnExistingFile)
{
    for (const std::uint32_t mode : {std::uint32_t {writeAccess}, std::uint32_t {readAccess | writeAccess}}) {
        SCOPED_TRACE(mode);
        writeFileBytes("old.bin", patternBytes(100));
        File file;
        file.create("old.bin", mode);
        EXPECT_EQ(fs::file_size("old.bin"), 0U);
        file.writeFully("new", 3);
        file.close();
        EXPECT_EQ(readFileBytes("old.bin"), (Bytes {'n', 'e', 'w'}));
    }
}

}  // namespace
}  // namespace vellir::testing
