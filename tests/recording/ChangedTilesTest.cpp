/*
 * Checks how marked pixels become rectangles of changed picture. Tiles are 16 pixels square, and
 * each row of the table marks pixels, takes the rectangles and expects nothing to be left.
 * Neighbouring tiles in a row come back as one rectangle, rows stay apart even when they line up,
 * and the order of the rectangles counts too. Marking everything at once is tested on a picture
 * with cut edges and on one without width.
 */
#include "recording/ChangedTiles.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Found through the rectangle's own namespace, the global one, when a comparison fails.
void PrintTo(const PixelRect &rect, std::ostream *out)
{
    *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << "}";
}

namespace {

struct TilesCase
{
    std::string name;
    int width;
    int height;
    std::vector<std::pair<int, int>> marks;
    std::vector<PixelRect> rects;
};

void PrintTo(const TilesCase &row, std::ostream *out)
{
    *out << row.name;
}

class ChangedTilesTest : public testing::TestWithParam<TilesCase>
{};

TEST_P(ChangedTilesTest, TakesTheMarkedTilesAsRectanglesInsideThePicture)
{
    const TilesCase &row = GetParam();
    ChangedTiles tiles(row.width, row.height);
    for (const auto &[x, y] : row.marks) {
        tiles.mark(x, y);
    }
    // Asked before take(), which clears the marks and would make this true for every row.
    EXPECT_EQ(tiles.isEmpty(), row.rects.empty());
    EXPECT_EQ(tiles.take(), row.rects);
    // Taking leaves nothing marked.
    EXPECT_TRUE(tiles.isEmpty());
    EXPECT_TRUE(tiles.take().empty());
}

// In a 37 x 23 picture, (36, 22) falls in column 36 / 16 = 2 and row 22 / 16 = 1, so its tile
// starts at (32, 16) and keeps 37 - 32 = 5 by 23 - 16 = 7 pixels.
INSTANTIATE_TEST_SUITE_P(
    Marks, ChangedTilesTest,
    testing::Values(
        TilesCase{"OnePixelMarksItsTile", 40, 40, {{17, 3}}, {{16, 0, 16, 16}}},
        TilesCase{"TheFirstPixelOfATileMarksThatTile", 40, 40, {{16, 16}}, {{16, 16, 16, 16}}},
        TilesCase{"TilesAtTheEdgesAreCutToThePicture", 37, 23, {{36, 22}}, {{32, 16, 5, 7}}},
        TilesCase{"APictureSmallerThanATileIsOneTile", 5, 3, {{4, 2}}, {{0, 0, 5, 3}}},
        TilesCase{
            "MarkingATileAgainCountsOnce", 40, 40, {{5, 5}, {6, 7}, {5, 5}}, {{0, 0, 16, 16}}},
        TilesCase{
            "NeighboursInARowAreJoined", 70, 20, {{40, 1}, {1, 1}, {20, 15}}, {{0, 0, 48, 16}}},
        TilesCase{"AJoinedRowEndsAtThePicturesEdge",
                  37,
                  16,
                  {{0, 0}, {20, 0}, {36, 0}},
                  {{0, 0, 37, 16}}},
        TilesCase{"AGapSplitsARow", 64, 16, {{0, 0}, {40, 0}}, {{0, 0, 16, 16}, {32, 0, 16, 16}}},
        TilesCase{"RowsAreNotJoinedAcrossTheEdge",
                  32,
                  32,
                  {{0, 16}, {31, 0}},
                  {{16, 0, 16, 16}, {0, 16, 16, 16}}},
        TilesCase{"TilesComeInRowOrderWhateverTheMarkingOrder",
                  48,
                  48,
                  {{40, 40}, {0, 20}, {20, 0}},
                  {{16, 0, 16, 16}, {0, 16, 16, 16}, {32, 32, 16, 16}}},
        TilesCase{"PixelsOutsideThePictureAreIgnored",
                  40,
                  30,
                  {{-1, 0}, {0, -1}, {40, 0}, {0, 30}, {-20, -20}},
                  {}}),
    RowName());

TEST(ChangedTilesMarkAllTest, MarksEveryTileOnceAlsoOverMarkedOnes)
{
    ChangedTiles tiles(37, 23);
    tiles.mark(20, 20);
    tiles.markAll();
    // This tile is already marked, so the result must stay at one rectangle for each of the two
    // rows.
    tiles.mark(0, 0);
    EXPECT_EQ(tiles.take(), (std::vector<PixelRect>{{0, 0, 37, 16}, {0, 16, 37, 7}}));
}

// With a width of 0 even pixel (0, 0) lies outside, and the height of 12 must not yield rectangles
// without width.
TEST(ChangedTilesMarkAllTest, AnEmptyPictureHasNoTiles)
{
    ChangedTiles tiles(0, 12);
    tiles.mark(0, 0);
    tiles.markAll();
    EXPECT_TRUE(tiles.isEmpty());
    EXPECT_TRUE(tiles.take().empty());
}

} // namespace
