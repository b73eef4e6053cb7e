/*
 * Tests vellir::blit against rectangles worked out by hand, against a per-pixel model over a grid
 * of positions, and on a canvas blitted onto itself, where the order of copying decides the
 * result. Blit writes into its destination, so expected pixels that depend on the old contents are
 * taken before the call. The patterned canvases give each pixel its own value, so a comparison
 * shows a pixel taken from the wrong place as well as one that should have been left alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "blit_model.h"
#include "vellir/blitter.h"

namespace {

using vellir::Canvas;
using vellir::Pixel;
using vellir::testing::modelBlit;
using vellir::testing::modelSelfBlit;
using vellir::testing::patternedCanvas;
using vellir::testing::pixelsOf;

// At these offsets 32-bit arithmetic breaks down: neither int32Max + 5 nor -int32Min fits in an
// int32.
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// The named placements, each with the destination rectangle that it should
// cover and the source pixel that lands on its top-left corner, worked out by hand.
struct Placement {
    const char* name;
    std::uint32_t sourceWidth, sourceHeight;
    std::uint32_t destinationWidth, destinationHeight;
    // Where the source's pixel (0, 0) lands in the destination; negative values cut off the
    // source's left columns or top rows.
    std::int32_t x, y;
    // Covered destination columns [left, right) and rows [top, bottom); empty when nothing is copied.
    std::int32_t left, top, right, bottom;
    // Equal to (left - x, top - y) when something is copied: x = -3 with left = 0 gives 3. Not
    // used when the rectangle is empty.
    std::int32_t sourceX, sourceY;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Placement; without it a failure would show the struct's bytes.
void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.name;
}

class BlitPlacement : public ::testing::TestWithParam<Placement> { };

TEST_P(BlitPlacement, CoversExactlyTheClippedRectangle)
{
    const Placement& p = GetParam();
    // The two tags differ, so no source pixel equals a destination pixel and a missed or surplus
    // copy cannot go unnoticed.
    const auto source = patternedCanvas(p.sourceWidth, p.sourceHeight, 0xA0);
    const auto destination = patternedCanvas(p.destinationWidth, p.destinationHeight, 0xD0);
    const std::vector<Pixel> before = pixelsOf(*destination);

    vellir::blit(*source, *destination, p.x, p.y);

    const auto width = static_cast<std::int32_t>(p.destinationWidth);
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(p.destinationHeight); ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const bool covered = x >= p.left && x < p.right && y >= p.top && y < p.bottom;
            // For x_minus_3, destination (6, 7) is the last covered pixel and takes source (3 + 6
            // - 0, 0 + 7 - 2) = (9, 5), the source's own last pixel.
            const Pixel wanted = covered ? source->getPixel(p.sourceX + x - p.left, p.sourceY + y - p.top)
                                         : before[static_cast<std::size_t>(y * width + x)];
            ASSERT_EQ(destination->getPixel(x, y), wanted) << "at (" << x << ", " << y << ")";
        }
    }
    // The pattern depends only on size and tag, so a second canvas made the same way stands for
    // the untouched source.
    EXPECT_EQ(pixelsOf(*source), pixelsOf(*patternedCanvas(p.sourceWidth, p.sourceHeight, 0xA0)))
        << "the source changed";
}

// The edges follow from the position and sizes: both_negative puts an 8x8 source at (-5, -6), so
// it ends at column -5 + 8 = 3 and row -6 + 8 = 2, starting from source pixel (5, 6). The names
// become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlitPlacement,
    ::testing::Values(Placement {"image_at_50_50", 100, 80, 200, 160, 50, 50, 50, 50, 150, 130, 0, 0},
                      Placement {"top_left_10x10_fits", 30, 30, 60, 60, 50, 50, 50, 50, 60, 60, 0, 0},
                      Placement {"right_edge_leaves_nothing", 25, 25, 50, 50, 50, 50, 0, 0, 0, 0, 0, 0},
                      Placement {"x_minus_3", 10, 6, 20, 10, -3, 2, 0, 2, 7, 8, 3, 0},
                      Placement {"y_minus_4", 6, 10, 10, 20, 2, -4, 2, 0, 8, 6, 0, 4},
                      Placement {"both_negative", 8, 8, 10, 10, -5, -6, 0, 0, 3, 2, 5, 6},
                      Placement {"source_larger_than_destination", 20, 20, 6, 4, -7, -3, 0, 0, 6, 4, 7, 3},
                      Placement {"at_origin_same_size", 7, 5, 7, 5, 0, 0, 0, 0, 7, 5, 0, 0},
                      Placement {"bottom_right_corner_pixel", 4, 4, 9, 9, 8, 8, 8, 8, 9, 9, 0, 0},
                      Placement {"top_left_corner_pixel", 4, 4, 9, 9, -3, -3, 0, 0, 1, 1, 3, 3},
                      Placement {"miss_right", 5, 5, 10, 10, 10, 0, 0, 0, 0, 0, 0, 0},
                      Placement {"miss_left", 5, 5, 10, 10, -5, 0, 0, 0, 0, 0, 0, 0},
                      Placement {"miss_below", 5, 5, 10, 10, 0, 10, 0, 0, 0, 0, 0, 0},
                      Placement {"miss_above", 5, 5, 10, 10, 0, -5, 0, 0, 0, 0, 0, 0},
                      Placement {"miss_diagonally", 5, 5, 10, 10, -5, 10, 0, 0, 0, 0, 0, 0},
                      Placement {"far_left", 5, 5, 10, 10, int32Min, 0, 0, 0, 0, 0, 0, 0},
                      Placement {"far_right", 5, 5, 10, 10, int32Max, 0, 0, 0, 0, 0, 0, 0},
                      Placement {"far_above", 5, 5, 10, 10, 0, int32Min, 0, 0, 0, 0, 0, 0},
                      Placement {"far_below", 5, 5, 10, 10, 0, int32Max, 0, 0, 0, 0, 0, 0},
                      Placement {"far_corner", 5, 5, 10, 10, int32Max, int32Min, 0, 0, 0, 0, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// Every blit of a table of positions against the per-pixel model, for a few
// pairs of sizes. The positions lie around each edge where a column or row
// starts or stops being copied, and at the ends of the signed 32-bit range.
struct SizePair {
    std::uint32_t sourceWidth, sourceHeight;
    std::uint32_t destinationWidth, destinationHeight;
};

void PrintTo(const SizePair& s, std::ostream* os)
{
    *os << s.sourceWidth << "x" << s.sourceHeight << " onto " << s.destinationWidth << "x" << s.destinationHeight;
}

// For sides 7 and 12, -7 copies nothing and -6 one column; 5 is the last position where the source
// fits whole; 11 leaves one column and 12 none. At int32Max - sourceSide the source's end is
// exactly int32Max, the largest that does not overflow. Small sides repeat some values, which
// costs only time.
std::vector<std::int32_t> positionsAround(std::int32_t sourceSide, std::int32_t destinationSide)
{
    return {int32Min,
            int32Min + 1,
            -sourceSide - 1,
            -sourceSide,
            -sourceSide + 1,
            -1,
            0,
            1,
            destinationSide - sourceSide - 1,
            destinationSide - sourceSide,
            destinationSide - sourceSide + 1,
            destinationSide - 1,
            destinationSide,
            destinationSide + 1,
            int32Max - sourceSide,
            int32Max - 1,
            int32Max};
}

class BlitModel : public ::testing::TestWithParam<SizePair> { };

TEST_P(BlitModel, MatchesThePerPixelModelEverywhere)
{
    const SizePair& s = GetParam();
    const auto source = patternedCanvas(s.sourceWidth, s.sourceHeight, 0x11);
    const std::vector<Pixel> sourceBefore = pixelsOf(*source);
    const auto xs
        = positionsAround(static_cast<std::int32_t>(s.sourceWidth), static_cast<std::int32_t>(s.destinationWidth));
    const auto ys
        = positionsAround(static_cast<std::int32_t>(s.sourceHeight), static_cast<std::int32_t>(s.destinationHeight));
    for (const std::int32_t x : xs) {
        for (const std::int32_t y : ys) {
            SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << ")");
            // Made anew for each position, so that no blit sees the pixels of the one before.
            const auto destination = patternedCanvas(s.destinationWidth, s.destinationHeight, 0x22);
            // The model reads the destination for uncovered pixels, so it must run before the blit
            // overwrites them.
            const std::vector<Pixel> expected = modelBlit(*source, *destination, x, y);
            vellir::blit(*source, *destination, x, y);
            ASSERT_EQ(pixelsOf(*destination), expected);
        }
    }
    // One source serves all the positions, so a single check at the end covers every blit of this
    // pair.
    EXPECT_EQ(pixelsOf(*source), sourceBefore);
}

// The last pair is narrower but taller than its destination, so swapping width and height anywhere
// would show.
INSTANTIATE_TEST_SUITE_P(Sizes, BlitModel,
                         ::testing::Values(SizePair {7, 5, 12, 9}, SizePair {12, 9, 7, 5}, SizePair {1, 1, 1, 1},
                                           SizePair {1, 1, 6, 4}, SizePair {6, 6, 6, 6}, SizePair {3, 11, 11, 3}));

TEST(Blit, TransparentSourceReplacesTheDestination)
{
    // No blending: alpha 0 pixels, black or coloured, are stored as they are.
    constexpr Pixel white = vellir::opaqueWhite;
    constexpr Pixel black = vellir::transparentBlack;
    // Blending would leave white here, and scaling by alpha would lose the colour bytes.
    constexpr Pixel clear = vellir::packPixel(0x10, 0x20, 0x30, 0);
    constexpr Pixel faint = vellir::packPixel(0x10, 0x20, 0x30, 0x01);
    Canvas source(3, 1);
    Pixel* row = source.pixelPtr(0, 0);
    row[0] = black;
    row[1] = clear;
    row[2] = faint;
    // Not filled here: the expected pixels rely on a new canvas being opaque white.
    Canvas destination(5, 2);

    vellir::blit(source, destination, 1, 1);

    // Row 0 stays white; row 1 takes the source's three pixels from x = 1.
    const std::vector<Pixel> expected {
        white, white, white, white, white, white, black, clear, faint, white,
    };
    EXPECT_EQ(pixelsOf(destination), expected);
}

// Column 1 takes column 0, then column 2 takes column 1, which already holds that value, so a row
// a b c d e ends as a a a a a. A copy that buffered the row first, as memmove behaves, would give
// a a b c d and fail.
TEST(Blit, OntoItselfOneColumnRightRepeatsEachRowsFirstPixel)
{
    const auto canvas = patternedCanvas(5, 3, 0x33);
    const std::vector<Pixel> before = pixelsOf(*canvas);

    vellir::blit(*canvas, *canvas, 1, 0);

    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(canvas->getPixel(x, y), before[static_cast<std::size_t>(y * 5)])
                << "at (" << x << ", " << y << ")";
        }
    }
}

// The same smear between rows: row 2 reads row 1 after row 0 has been written over it. Row 0
// itself is never a target.
TEST(Blit, OntoItselfOneRowDownRepeatsRowZeroIntoEveryRow)
{
    const auto canvas = patternedCanvas(5, 4, 0x44);
    const std::vector<Pixel> before = pixelsOf(*canvas);

    vellir::blit(*canvas, *canvas, 0, 1);

    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(canvas->getPixel(x, y), before[static_cast<std::size_t>(x)]) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(Blit, OntoItselfFollowsTheCopyOrder)
{
    // Towards the top left the reads stay ahead of the writes, so the copy is a
    // plain shift; towards the bottom right it smears. The model copies in the
    // same order, one pixel at a time.
    const std::pair<std::int32_t, std::int32_t> positions[]
        = {{0, 0}, {1, 0},  {0, 1},  {-1, 0}, {0, -1}, {1, 1},  {-1, -1},
           {2, 1}, {-2, 1}, {1, -2}, {6, 0},  {0, -4}, {-6, 0}, {int32Min, int32Max}};
    // With mixed signs the row offset decides: (1, -2) reads rows not yet written and shifts,
    // while (-2, 1) reads rows already written and smears. At (6, 0), (0, -4) and (-6, 0) the copy
    // just misses the 6x4 canvas.
    for (const auto& [x, y] : positions) {
        SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << ")");
        const auto canvas = patternedCanvas(6, 4, 0x55);
        const std::vector<Pixel> expected = modelSelfBlit(*canvas, x, y);
        vellir::blit(*canvas, *canvas, x, y);
        EXPECT_EQ(pixelsOf(*canvas), expected);
    }
}

TEST(Blit, OntoItselfOneColumnLeftShiftsEachRow)
{
    const auto canvas = patternedCanvas(4, 2, 0x66);
    // Row 0 is b[0] to b[3] and row 1 is b[4] to b[7]. Column 3 would need a source column 4,
    // which does not exist, so b[3] and b[7] stay and each appears twice.
    const std::vector<Pixel> b = pixelsOf(*canvas);

    vellir::blit(*canvas, *canvas, -1, 0);

    // Each pixel takes its right neighbour; the last column keeps its own value.
    EXPECT_EQ(pixelsOf(*canvas), (std::vector<Pixel> {b[1], b[2], b[3], b[3], b[5], b[6], b[7], b[7]}));
}

}  // namespace
