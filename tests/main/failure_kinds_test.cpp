/*
 * Checks the texts and type relations of the failure kinds, and when the two checks throw, all
 * inside the test process. Messages are read through message(), through printedReport(), which
 * ends them with a newline, and through failureOf(), which runs a callable and puts the kind's
 * name before the text. The index cases share one parameterized test, each row saying whether
 * checkIndex must throw.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "main/checks.h"
#include "main/failure.h"
#include "support/failure_of.h"

namespace {

using vellir::testing::failureOf;
using vellir::testing::printedReport;

TEST(FailureKinds, ArrayBoundsErrorMessageNamesFileAndLine)
{
    const vellir::ArrayBoundsError error("src/some/file.cpp", 42);
    EXPECT_EQ(error.message(), "ArrayBoundsError src/some/file.cpp(42)");
    EXPECT_EQ(printedReport(error), "ArrayBoundsError src/some/file.cpp(42)\n");
}

TEST(FailureKinds, LineNumbersAreUnsignedDecimal)
{
    // The largest value would print as -1 if it passed through a signed 32-bit conversion.
    constexpr std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(vellir::ArrayBoundsError("a.cpp", largest).message(), "ArrayBoundsError a.cpp(4294967295)");
    EXPECT_EQ(printedReport(vellir::AssertError("a.cpp", largest)), "AssertError Failure a.cpp(4294967295)\n");
    EXPECT_EQ(printedReport(vellir::AssertError("a.cpp", 0)), "AssertError Failure a.cpp(0)\n");
}

// The handler reaches everything through the common root, but only some kinds
// are Exceptions: a contract failure and an allocation failure are not.
TEST(FailureKinds, Hierarchy)
{
    const vellir::ArrayBoundsError bounds("f", 1);
    const vellir::AssertError assertion("f", 1);
    const vellir::OutOfMemory outOfMemory;
    const vellir::Error error("e");
    // Each object is first viewed as a Failure, so dynamic_cast has to find its real kind at run
    // time, as a handler holding only the root type would.
    EXPECT_NE(dynamic_cast<const vellir::Error*>(static_cast<const vellir::Failure*>(&bounds)), nullptr);
    EXPECT_NE(dynamic_cast<const vellir::Exception*>(static_cast<const vellir::Failure*>(&error)), nullptr);
    EXPECT_EQ(dynamic_cast<const vellir::Exception*>(static_cast<const vellir::Failure*>(&assertion)), nullptr);
    EXPECT_EQ(dynamic_cast<const vellir::Exception*>(static_cast<const vellir::Failure*>(&outOfMemory)), nullptr);
}

struct IndexCase {
    std::size_t index;
    std::size_t length;
    bool fails;
};

class CheckIndex : public ::testing::TestWithParam<IndexCase> { };

TEST_P(CheckIndex, FailsAtOrBeyondTheLength)
{
    const IndexCase& c = GetParam();
    if (c.fails) {
        EXPECT_THROW(vellir::checkIndex(c.index, c.length), vellir::ArrayBoundsError);
    } else {
        EXPECT_NO_THROW(vellir::checkIndex(c.index, c.length));
    }
}

constexpr std::size_t sizeMax = std::numeric_limits<std::size_t>::max();

// Index 0 of length 0 fails because an empty range has no valid index. The sizeMax rows catch
// wrapping arithmetic: sizeMax + 1 is 0, so a test of index + 1 <= length would accept them.
INSTANTIATE_TEST_SUITE_P(Bounds, CheckIndex,
                         ::testing::Values(IndexCase {0, 1, false}, IndexCase {4, 5, false}, IndexCase {5, 5, true},
                                           IndexCase {6, 5, true}, IndexCase {0, 0, true},
                                           IndexCase {sizeMax - 1, sizeMax, false}, IndexCase {sizeMax, sizeMax, true},
                                           IndexCase {sizeMax, 3, true}));

// The expected text is built from `here` + 1, so nothing, not even a comment, may come between the
// line that captures __LINE__ and the one that calls check(false).
TEST(Check, NamesTheCallersLine)
{
    // The check is on the line after the captured line number.
    const std::uint32_t here = __LINE__;
    const std::string raised = failureOf([] { vellir::check(false); });
    EXPECT_EQ(raised,
              "AssertError: AssertError Failure tests/main/failure_kinds_test.cpp(" + std::to_string(here + 1) + ")");
    EXPECT_NO_THROW(vellir::check(true));
}

}  // namespace
