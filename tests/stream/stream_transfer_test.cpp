// read, readFully and writeFully of File over real files: short counts from
// read, errors from the exact-size transfers on any shortfall, and the file
// position that each leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <span>
#include <string>

#include "file_fixture.h"
#include "stream/file.h"
#include "stream/stream_errors.h"
#include "support/by_label.h"
#include "support/failure_of.h"
#include "support/scratch_dir.h"
#include "support/skip.h"

namespace vellir::testing {
namespace {

// Checks what a File hands over, raises and leaves unread, by running transfers against real files
// and comparing the bytes on both sides. The read suites share one fixture: it writes a pattern
// file, reads past a prefix, makes one transfer into a marked buffer, then compares the delivered
// bytes, the untouched tail and whatever is left to read. The write tests go the other way: they
// write through a File, let go of it, and read the result back by path.
constexpr std::uint8_t untouched = 0xEE;
// Bounds a case's skip, its request and what it leaves unread, since each goes through one array
// of this size. The largest request in the tables is 100 and the largest file 70 bytes.
constexpr std::size_t bufferSize = 128;

// Reads whatever is left, to see where the previous transfer left the position.
Bytes rest(File& file)
{
    std::array<std::byte, bufferSize> buffer {};
    // One read is enough because the files used here are shorter than the buffer. It also moves
    // the position to the end, so a second call would return nothing.
    const std::uint32_t count = file.read(buffer);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Bytes(bytes, bytes + count);
}

// Needs from + count to stay within bytes, as nothing here checks it. A count of 0 with from at
// the end gives an empty result, which the cases that read up to the end rely on.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count)
{
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
    return Bytes(first, first + static_cast<std::ptrdiff_t>(count));
}

// A file of `fileSize` pattern bytes of which `skip` have been read already,
// then one transfer of `request` bytes.
struct TransferCase {
    const char* label;
    std::size_t fileSize;
    std::size_t skip;
    std::size_t request;
};

// GoogleTest finds this by argument-dependent lookup and prints the label when a case fails,
// instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const TransferCase& c)
{
    return out << c.label;
}

class TransferTest : public ::testing::TestWithParam<TransferCase> {
protected:
    void SetUp() override
    {
        const TransferCase& c = GetParam();
        content_ = patternBytes(c.fileSize);
        writeFileBytes(dir_ / "input.bin", content_);
        file_.open((dir_ / "input.bin").string(), readAccess);
        if (c.skip > 0) {
            std::array<std::byte, bufferSize> skipped {};
            // A fatal failure in SetUp keeps the test body from running, so no case starts from
            // the wrong position.
            ASSERT_EQ(file_.read(std::span(skipped).first(c.skip)), c.skip);
        }
        // The skipped bytes went into an array of their own, so from here on any other value in
        // buffer_ was put there by the transfer under test.
        buffer_.fill(untouched);
    }

    // The delivered bytes are the file's next ones, and nothing beyond them
    // was written into the buffer.
    void expectDelivered(std::size_t count)
    {
        const TransferCase& c = GetParam();
        EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count)),
                  slice(content_, c.skip, count));
        EXPECT_TRUE(std::all_of(buffer_.begin() + static_cast<std::ptrdiff_t>(count), buffer_.end(),
                                [](std::uint8_t b) { return b == untouched; }));
        // Must come last, as it uses up the rest of the file. For lastThreeOfTen, with skip 7 and
        // count 3, it expects slice(content_, 10, 0), which is empty; for eightFromTwenty it
        // expects the 12 bytes from offset 8.
        EXPECT_EQ(rest(file_), slice(content_, c.skip + count, c.fileSize - c.skip - count));
    }

    // The subtraction is unsigned, so a row's skip must not exceed its fileSize.
    std::size_t remaining() const { return GetParam().fileSize - GetParam().skip; }

    // Members are destroyed in reverse order, so file_ lets go of its file before the directory
    // object that holds it is destroyed.
    ScratchDir dir_;
    Bytes content_;
    File file_;
    std::array<std::uint8_t, bufferSize> buffer_ {};
};

using ReadTest = TransferTest;

TEST_P(ReadTest, ReturnsWhatCameWithoutRaising)
{
    // With 10 bytes, 7 skipped and 8 requested this is min(8, 3) = 3; at the end of the file it is
    // 0, which read returns as a plain count.
    const std::size_t expected = std::min(GetParam().request, remaining());
    std::uint32_t count = 0;
    // The view is cut to the request, because read takes its size from the span and would
    // otherwise ask for all 128 bytes.
    ASSERT_NO_THROW(count = file_.read(std::as_writable_bytes(std::span(buffer_).first(GetParam().request))));
    EXPECT_EQ(count, expected);
    expectDelivered(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadTest,
    ::testing::Values(TransferCase {"eightFromFive", 5, 0, 8}, TransferCase {"eightFromEmpty", 0, 0, 8},
                      TransferCase {"eightFromEight", 8, 0, 8}, TransferCase {"eightFromTwenty", 20, 0, 8},
                      TransferCase {"eightAtTheEnd", 5, 5, 8}, TransferCase {"lastThreeOfTen", 10, 7, 8},
                      TransferCase {"zeroBytes", 5, 0, 0}),
    ByLabel {});

using ReadFullyTest = TransferTest;

TEST_P(ReadFullyTest, RaisesOnAnyShortfallAndKeepsWhatCame)
{
    const TransferCase& c = GetParam();
    const auto request = static_cast<std::uint32_t>(c.request);
    // Strictly greater: with 60 bytes remaining, a request for 61 raises and one for 60 does not.
    // Zero bytes from an empty file is no shortfall either.
    if (c.request > remaining()) {
        EXPECT_EQ(failureOf([&] { file_.readFully(buffer_.data(), request); }), "ReadError: not enough data in stream");
        expectDelivered(remaining());
    } else {
        ASSERT_NO_THROW(file_.readFully(buffer_.data(), request));
        expectDelivered(c.request);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFullyTest,
    ::testing::Values(TransferCase {"hundredWhenSixtyRemain", 70, 10, 100},
                      TransferCase {"oneMoreThanRemains", 70, 10, 61}, TransferCase {"exactlyWhatRemains", 70, 10, 60},
                      TransferCase {"partOfTheFile", 70, 0, 16}, TransferCase {"oneFromEmpty", 0, 0, 1},
                      TransferCase {"oneAtTheEnd", 9, 9, 1}, TransferCase {"zeroFromEmpty", 0, 0, 0},
                      TransferCase {"zeroMidFile", 70, 10, 0}),
    ByLabel {});

// A short readFully leaves the file attached and positioned after what came,
// so a write that follows lands at the end.
TEST(ReadFully, ShortfallLeavesTheFileAttachedAfterTheBytes)
{
    const ScratchDir dir;
    writeFileBytes(dir / "data.bin", Bytes {'a', 'b', 'c'});
    File file((dir / "data.bin").string(), readAccess | writeAccess);
    std::array<std::uint8_t, 5> buffer {};
    // Three of the five bytes exist, so the position stands at 3 when the error arrives, and the Z
    // written next becomes the fourth byte.
    EXPECT_THROW(file.readFully(buffer.data(), 5), ReadError);
    const std::uint8_t tail = 'Z';
    file.writeFully(&tail, 1);
    file.close();
    EXPECT_EQ(readFileBytes(dir / "data.bin"), (Bytes {'a', 'b', 'c', 'Z'}));
}

// Pieces written one after the other make up the file, byte for byte.
struct WriteCase {
    const char* label;
    std::vector<std::size_t> pieces;
};

class WriteFullyTest : public ::testing::TestWithParam<WriteCase> { };

TEST_P(WriteFullyTest, WritesEveryPieceInOrder)
{
    const ScratchDir dir;
    Bytes expected;
    {
        // The enclosing block ends this File's life before the result is read back by path.
        File file;
        file.create((dir / "out.bin").string());
        std::uint8_t seed = 1;
        for (const std::size_t size : GetParam().pieces) {
            const Bytes piece = patternBytes(size, seed);
            // Gives successive pieces different seeds, 1, 4, 7 and so on, wrapping at 256. An
            // empty piece advances the seed too.
            seed = static_cast<std::uint8_t>(seed + 3);
            ASSERT_NO_THROW(file.writeFully(piece.data(), static_cast<std::uint32_t>(size)));
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
    }
    EXPECT_EQ(readFileBytes(dir / "out.bin"), expected);
}

// The row nothing makes no write at all, so create alone must leave an empty file, while zeroBytes
// makes one write of length 0.
INSTANTIATE_TEST_SUITE_P(Pieces, WriteFullyTest,
                         ::testing::Values(WriteCase {"nothing", {}}, WriteCase {"zeroBytes", {0}},
                                           WriteCase {"oneByte", {1}}, WriteCase {"zeroBetween", {3, 0, 5}},
                                           WriteCase {"signatureThenChunks", {8, 25, 4096, 12}},
                                           WriteCase {"oneMebibyte", {1U << 20}}),
                         ByLabel {});

// A device that accepts no byte: every non-empty write falls short.
TEST(WriteFully, FullDeviceRaisesWriteError)
{
    // Probes by opening the device for writing, so the test is skipped on systems that lack it.
    if (!std::ofstream("/dev/full").is_open()) {
        VELLIR_SKIP("/dev/full is not writable here");
    }
    const Bytes data = patternBytes(16);
    File created;
    created.create("/dev/full");
    EXPECT_EQ(failureOf([&] { created.writeFully(data.data(), 16); }), "WriteError: unable to write to stream");
    File opened("/dev/full", writeAccess);
    EXPECT_EQ(failureOf([&] { opened.writeFully(data.data(), 1); }), "WriteError: unable to write to stream");
    // Nothing was asked for, so nothing falls short, even on this device and right after a failed
    // write.
    EXPECT_NO_THROW(opened.writeFully(data.data(), 0));
}

// The access mode decides which transfers the file allows; opening never
// truncates, and a write goes where the position is.
struct AccessCase {
    const char* label;
    std::uint32_t mode;
    bool reads;
    bool writes;
};

class AccessModeTest : public ::testing::TestWithParam<AccessCase> { };

TEST_P(AccessModeTest, AllowsOnlyTheTransfersAsked)
{
    const AccessCase& c = GetParam();
    const ScratchDir dir;
    writeFileBytes(dir / "data.bin", Bytes {'a', 'b', 'c', 'd', 'e', 'f'});
    File file((dir / "data.bin").string(), c.mode);
    const std::array<std::uint8_t, 2> head {'X', 'Y'};
    // The write comes first because its effect on the position decides what the read below must
    // return.
    if (c.writes) {
        ASSERT_NO_THROW(file.writeFully(head.data(), 2));
    } else {
        EXPECT_EQ(failureOf([&] { file.writeFully(head.data(), 2); }), "WriteError: unable to write to stream");
    }
    std::array<std::uint8_t, 2> next {};
    if (c.reads) {
        ASSERT_NO_THROW(file.readFully(next.data(), 2));
        // In readWrite mode the two written bytes moved the position to 2, so c and d follow. In
        // read mode the refused write moved nothing, and the read starts at a.
        EXPECT_EQ(next, (c.writes ? std::array<std::uint8_t, 2> {'c', 'd'} : std::array<std::uint8_t, 2> {'a', 'b'}));
    } else {
        EXPECT_EQ(failureOf([&] { file.readFully(next.data(), 2); }), "ReadError: not enough data in stream");
    }
    file.close();
    // Only the first two bytes may differ, and only if the mode allows writing; the length stays
    // 6, which shows that opening did not truncate.
    EXPECT_EQ(readFileBytes(dir / "data.bin"),
              (c.writes ? Bytes {'X', 'Y', 'c', 'd', 'e', 'f'} : Bytes {'a', 'b', 'c', 'd', 'e', 'f'}));
}

INSTANTIATE_TEST_SUITE_P(Modes, AccessModeTest,
                         ::testing::Values(AccessCase {"read", readAccess, true, false},
                                           AccessCase {"write", writeAccess, false, true},
                                           AccessCase {"readWrite", readAccess | writeAccess, true, true}),
                         ByLabel {});

}  // namespace
}  // namespace vellir::testing
