// A File with and without a file attached: closing, re-opening and failing
// to open release exactly the descriptor the File holds, once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>

#include "file_fixture.h"
#include "stream/file.h"
#include "stream/stream_errors.h"
#include "support/failure_of.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

bool isOpen(int descriptor)
{
    return ::fcntl(descriptor, F_GETFD) != -1;
}

class FileLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFileBytes(first_, Bytes {'1', '1', '1'});
        writeFileBytes(second_, Bytes {'2', '2', '2'});
    }

    static std::uint8_t firstByte(File& file)
    {
        std::array<std::byte, 1> byte {};
        return file.read(byte) == 1 ? static_cast<std::uint8_t>(byte[0]) : 0;
    }

    ScratchDir dir_;
    const std::string first_ = (dir_ / "first.bin").string();
    const std::string second_ = (dir_ / "second.bin").string();
};

TEST_F(FileLifecycle, DestroyingReleasesTheDescriptor)
{
    const std::set<int> before = openDescriptors();
    {
        File file(first_, readAccess);
        EXPECT_EQ(openDescriptors().size(), before.size() + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// The second close must not close whatever now holds the number the first
// one released, nor may the closed File read from or write to it.
TEST_F(FileLifecycle, ClosingTwiceClosesOnce)
{
    std::optional<int> released;
    {
        File file(first_, readAccess | writeAccess);
        released = descriptorFor(first_);
        ASSERT_TRUE(released.has_value());
        file.close();
        const int reused = ::open(second_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(reused, *released) << "the system did not hand out the lowest free number";

        file.close();
        EXPECT_TRUE(isOpen(reused));
        std::array<std::byte, 3> buffer {};
        EXPECT_EQ(file.read(buffer), 0U);
        EXPECT_THROW(file.writeFully("x", 1), WriteError);
    }
    EXPECT_TRUE(isOpen(*released));  // the destructor closed nothing either
    ::close(*released);
    EXPECT_EQ(readFileBytes(second_), (Bytes {'2', '2', '2'}));
}

TEST_F(FileLifecycle, WithoutAFileNothingIsClosedOrTransferred)
{
    const std::set<int> before = openDescriptors();
    {
        File file;
        file.close();
        file.close();
        std::array<std::byte, 3> buffer {};
        EXPECT_EQ(file.read(buffer), 0U);
        EXPECT_EQ(failureOf([&] { file.readFully(buffer.data(), 3); }), "ReadError: not enough data in stream");
        EXPECT_EQ(failureOf([&] { file.writeFully("abc", 3); }), "WriteError: unable to write to stream");
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Attaching another file first closes the one attached.
TEST_F(FileLifecycle, ReattachingClosesTheFormerFile)
{
    const std::set<int> before = openDescriptors();
    File file(first_, readAccess);
    file.open(second_, readAccess);
    EXPECT_EQ(openDescriptors().size(), before.size() + 1);
    EXPECT_FALSE(descriptorFor(first_).has_value());
    EXPECT_EQ(firstByte(file), '2');

    file.create((dir_ / "third.bin").string());
    EXPECT_EQ(openDescriptors().size(), before.size() + 1);
    EXPECT_FALSE(descriptorFor(second_).has_value());
    EXPECT_EQ(readFileBytes(second_), (Bytes {'2', '2', '2'}));
}

// A failed attach leaves the File without a file, the former one closed,
// and no descriptor behind (a directory is opened by the system before it
// is refused).
TEST_F(FileLifecycle, FailedAttachLeavesNoFile)
{
    const std::set<int> before = openDescriptors();
    File file(first_, readAccess);
    EXPECT_THROW(file.open(dir_.path().string(), readAccess), OpenError);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(firstByte(file), 0);

    file.open(first_, readAccess);
    EXPECT_THROW(file.create((dir_ / "missing" / "x.bin").string()), CreateError);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(firstByte(file), 0);
}

// A close that the system refuses (here, because the descriptor was closed
// behind the File's back) is a write failure from close, and the File is
// without a file afterwards; the destructor meets the same refusal silently.
TEST_F(FileLifecycle, RefusedCloseRaisesWriteError)
{
    File closed(first_, readAccess | writeAccess);
    std::optional<File> destroyed(std::in_place, second_, readAccess | writeAccess);
    for (const std::string& path : {first_, second_}) {
        const std::optional<int> descriptor = descriptorFor(path);
        ASSERT_TRUE(descriptor.has_value());
        ::close(*descriptor);
    }
    EXPECT_EQ(failureOf([&] { closed.close(); }), "WriteError: unable to write to stream");
    EXPECT_EQ(failureOf([&] { closed.close(); }), "no error");
    // A destructor that raised would end the test program.
    destroyed.reset();
}

}  // namespace
}  // namespace vellir::testing
