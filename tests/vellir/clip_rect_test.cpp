/*
 * Checks clipRect, which cuts a copy rectangle to a clip rectangle and reports how far into the
 * source the remaining part starts. A table of one-axis cases is run twice, once on columns and
 * once on rows, while the other axis gets a range that needs no cutting and must come through
 * unchanged. The clip helper turns clipRect's in-out parameters into a returned value that the
 * tests can compare. A last test cuts both axes in one call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "vellir/blitter.h"

namespace {

// From int32Min to int32Max is a distance of 2^32 − 1, which no signed 32-bit difference can hold.
// A copy of size int32Max starting at int32Min ends at −1, so it leaves nothing in [0, 100).
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
// As an exclusive high end, this value keeps column int32Max itself out of reach. A copy of size
// int32Max starting at 1 would end at 2^31, one too far, and so loses one column.
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// Clipping works on each axis alone, so the cases are one-dimensional: a clip
// range [low, high), a copy range starting at `position` of `size`, and what
// should be left: the new position, source offset and size, or nothing.
struct Kept {
    // Whatever is cut at the low end moves position and sourceOffset by the same amount, so
    // position − sourceOffset is still the original position: a copy at −3 clipped at 0 is kept at
    // 0 with offset 3.
    std::int32_t position;
    std::int32_t sourceOffset;
    std::int32_t size;
};

struct AxisCase {
    const char* name;
    std::int32_t low;
    std::int32_t high;
    std::int32_t position;
    std::int32_t size;
    std::optional<Kept> kept;  // empty: nothing is left to copy
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const AxisCase& c, std::ostream* os)
{
    *os << c.name;
}

// The member order matters, because clip fills this struct by position.
struct Clipped {
    std::int32_t x, y, sourceX, sourceY, width, height;
};

Clipped clip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t x,
             std::int32_t y, std::int32_t width, std::int32_t height)
{
    // Start the outputs at values that clipRect must overwrite.
    Clipped c {x, y, -77, -77, width, height};
    // The position and size go in as the requested copy and come back cut, while the two source
    // offsets are pure outputs.
    vellir::clipRect(left, top, right, bottom, c.x, c.y, c.sourceX, c.sourceY, c.width, c.height);
    return c;
}

// The other axis in each check: a copy range [2, 7) wholly inside [0, 10).
constexpr std::int32_t calmLow = 0;
// The range ends at 2 + 5 = 7, short of this edge, so neither end of the other axis is touched.
constexpr std::int32_t calmHigh = 10;
constexpr std::int32_t calmPosition = 2;
constexpr std::int32_t calmSize = 5;

class ClipRect : public ::testing::TestWithParam<AxisCase> { };

// The case is laid on x and the calm range on y. The y results are checked before the branch, so
// they must be right even when no column is left.
TEST_P(ClipRect, CutsColumns)
{
    const AxisCase& c = GetParam();
    const Clipped r = clip(c.low, calmLow, c.high, calmHigh, c.position, calmPosition, c.size, calmSize);
    EXPECT_EQ(r.y, calmPosition);
    // The offset must be written as 0 even where nothing is cut; the −77 put in by clip would show
    // if it were left alone.
    EXPECT_EQ(r.sourceY, 0);
    EXPECT_EQ(r.height, calmSize);
    if (c.kept) {
        EXPECT_EQ(r.x, c.kept->position);
        EXPECT_EQ(r.sourceX, c.kept->sourceOffset);
        EXPECT_EQ(r.width, c.kept->size);
    } else {
        // An empty result may be zero or negative in size, and its position and offset are left
        // unchecked, so callers have to test for a size below 1 and not just for 0.
        EXPECT_LT(r.width, 1);
    }
}

// The same cases with the axes exchanged, so that a mix-up of x and y inside clipRect fails in one
// of the two tests.
TEST_P(ClipRect, CutsRows)
{
    const AxisCase& c = GetParam();
    const Clipped r = clip(calmLow, c.low, calmHigh, c.high, calmPosition, c.position, calmSize, c.size);
    EXPECT_EQ(r.x, calmPosition);
    EXPECT_EQ(r.sourceX, 0);
    EXPECT_EQ(r.width, calmSize);
    if (c.kept) {
        EXPECT_EQ(r.y, c.kept->position);
        EXPECT_EQ(r.sourceY, c.kept->sourceOffset);
        EXPECT_EQ(r.height, c.kept->size);
    } else {
        EXPECT_LT(r.height, 1);
    }
}

// The ranges are half-open, and the neighbouring cases pin that down: size 20 at −19 ends at 1 and
// keeps one element, while at −20 it ends at 0 and keeps none. In offset_clip_range the copy
// covers [15, 25); 5 are cut below 20, leaving [20, 25) with source offset 5.
INSTANTIATE_TEST_SUITE_P(Ordinary, ClipRect,
                         ::testing::Values(AxisCase {"inside", 0, 100, 10, 20, Kept {10, 0, 20}},
                                           AxisCase {"exactly_fills", 0, 100, 0, 100, Kept {0, 0, 100}},
                                           AxisCase {"cut_at_low", 0, 100, -3, 20, Kept {0, 3, 17}},
                                           AxisCase {"cut_at_high", 0, 100, 90, 20, Kept {90, 0, 10}},
                                           AxisCase {"cut_at_both", 0, 100, -5, 200, Kept {0, 5, 100}},
                                           AxisCase {"offset_clip_range", 20, 30, 15, 10, Kept {20, 5, 5}},
                                           AxisCase {"negative_clip_range", -30, -20, -40, 15, Kept {-30, 10, 5}},
                                           AxisCase {"one_left_at_low", 0, 100, -19, 20, Kept {0, 19, 1}},
                                           AxisCase {"one_left_at_high", 0, 100, 99, 20, Kept {99, 0, 1}},
                                           AxisCase {"ends_at_low", 0, 100, -20, 20, std::nullopt},
                                           AxisCase {"wholly_below", 0, 100, -50, 20, std::nullopt},
                                           AxisCase {"starts_at_high", 0, 100, 100, 20, std::nullopt},
                                           AxisCase {"wholly_above", 0, 100, 150, 20, std::nullopt},
                                           AxisCase {"empty_clip_range", 5, 5, 0, 20, std::nullopt},
                                           AxisCase {"zero_size", 0, 100, 10, 0, std::nullopt}),
                         [](const auto& test) { return std::string(test.param.name); });

// Far positions and sizes: the differences and sums involved leave the signed
// 32-bit range. The sanitizer build stops on any overflow.
INSTANTIATE_TEST_SUITE_P(
    Extremes, ClipRect,
    ::testing::Values(
        AxisCase {"min_position", 0, 100, int32Min, 50, std::nullopt},
        AxisCase {"max_position", 0, 100, int32Max, 50, std::nullopt},
        AxisCase {"max_position_max_size", 0, 100, int32Max, int32Max, std::nullopt},
        AxisCase {"min_position_max_size", 0, 100, int32Min, int32Max, std::nullopt},
        // 2^31 − 10 columns are cut at the low edge, leaving 9.
        AxisCase {"min_plus_10_max_size", 0, 100, int32Min + 10, int32Max, Kept {0, int32Max - 9, 9}},
        AxisCase {"max_size_cut_both", 0, 100, -5, int32Max, Kept {0, 5, 100}},
        AxisCase {"max_size_from_0", 0, 100, 0, int32Max, Kept {0, 0, 100}},
        AxisCase {"min_position_size_1", 0, 100, int32Min, 1, std::nullopt},
        AxisCase {"min_size", 0, 100, 10, int32Min, std::nullopt},
        AxisCase {"min_position_min_size", 0, 100, int32Min, int32Min, std::nullopt},
        AxisCase {"whole_range_clip", int32Min, int32Max, int32Min, int32Max, Kept {int32Min, 0, int32Max}},
        AxisCase {"whole_range_clip_max_position", int32Min, int32Max, int32Max, int32Max, std::nullopt},
        AxisCase {"whole_range_clip_ends_at_max", int32Min, int32Max, 0, int32Max, Kept {0, 0, int32Max}},
        AxisCase {"whole_range_clip_cut_at_max", int32Min, int32Max, 1, int32Max, Kept {1, 0, int32Max - 1}},
        AxisCase {"clip_at_max_position_min", int32Max, int32Max, int32Min, 1, std::nullopt},
        AxisCase {"clip_at_min_position_max", int32Min, int32Min, int32Max, int32Max, std::nullopt},
        AxisCase {"clip_from_min_position_min", int32Min, 0, int32Min, 10, Kept {int32Min, 0, 10}},
        AxisCase {"clip_below_min", int32Min, -100, int32Max, int32Max, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ClipRect, CutsBothAxesTogether)
{
    // A 10 × 8 copy at (-2, -3) into [0, 5) × [0, 4): 2 columns and 3 rows are
    // cut at the start, and the rest is cut to what fits.
    const Clipped r = clip(0, 0, 5, 4, -2, -3, 10, 8);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    // The two offsets differ, so exchanged axes would be noticed.
    EXPECT_EQ(r.sourceX, 2);
    EXPECT_EQ(r.sourceY, 3);
    // After the cuts at the start, 10 − 2 = 8 columns and 8 − 3 = 5 rows remain; the high edges
    // then reduce them to 5 and 4.
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 4);
}

}  // namespace
