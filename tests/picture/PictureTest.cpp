/*
 * Checks the picture as a grid of 32-bit pixels whose width and height are set separately. Pixels
 * exist only while both sides are above zero; a resize keeps the top left part, and new area is
 * white. Most tests fill a picture with seeded random pixels, change it, and compare it with a
 * copy or a snapshot taken before. The long run of resizes compares against a separate model
 * instead, updated by the same steps, because the picture's reuse of memory could bring old pixels
 * back.
 */
#include "picture/Picture.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

const std::uint32_t kWhite = pixelFromColor(colorFromRgb(255, 255, 255));
// This is a TColor, the form setPixel takes; it has to go through pixelFromColor before it can be
// compared with what pixel() returns.
const TColor kCutColor = kDefaultBleedColor;

TEST(PictureTest, NewPictureIsEmpty)
{
    const Picture picture;
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(picture.bits(), nullptr);
}

// A height alone is remembered but gives no pixels, so bits() stays null. The width then completes
// the size, and 5 x 3 = 15 white pixels appear at once.
TEST(PictureTest, StaysEmptyUntilBothSidesAreSet)
{
    Picture picture;
    picture.setHeight(3);
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(picture.height(), 3);
    EXPECT_EQ(picture.bits(), nullptr);

    picture.setWidth(5);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.width(), 5);
    EXPECT_EQ(pixelsOf(picture), std::vector<std::uint32_t>(15, kWhite));
    // An assertion rather than an expectation, because the next step reads 15 pixels through this
    // pointer.
    ASSERT_NE(picture.bits(), nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(picture.bits(), picture.bits() + 15),
              std::vector<std::uint32_t>(15, kWhite));
}

// The three parts differ, so a swapped order shows up: the whole value is 0xff123456, with the top
// byte fully set.
TEST(PictureTest, PixelFromColorLaysOutRedGreenBlue)
{
    const std::uint32_t pixel = pixelFromColor(colorFromRgb(0x12, 0x34, 0x56));
    EXPECT_EQ((pixel >> 24) & 0xffu, 0xffu);
    EXPECT_EQ((pixel >> 16) & 0xffu, 0x12u);
    EXPECT_EQ((pixel >> 8) & 0xffu, 0x34u);
    EXPECT_EQ(pixel & 0xffu, 0x56u);
}

// The size a 4 x 3 picture is resized to.
struct ResizeCase
{
    std::string name;
    int width;
    int height;
};

// Failure messages name the row.
void PrintTo(const ResizeCase &row, std::ostream *out)
{
    *out << row.name;
}

class PictureResizeTest : public testing::TestWithParam<ResizeCase>
{};

// Whatever the new size, each pixel shows what the old picture had at that place, or white.
TEST_P(PictureResizeTest, KeepsTopLeftAndFillsWhite)
{
    const int oldWidth = 4;
    const int oldHeight = 3;
    const Picture original = randomPicture(oldWidth, oldHeight, 7);
    Picture picture = original;

    // The height goes first, so WiderButShorter passes through 4 x 2 on its way to 6 x 2: a row is
    // cut off before the others are widened.
    picture.setHeight(GetParam().height);
    picture.setWidth(GetParam().width);

    ASSERT_EQ(picture.width(), GetParam().width);
    ASSERT_EQ(picture.height(), GetParam().height);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // At 6 x 2, columns 0 to 3 keep the old pixels in both rows, and columns 4 and 5 must
            // be white.
            const bool kept = x < oldWidth && y < oldHeight;
            EXPECT_EQ(picture.pixel(x, y), kept ? original.pixel(x, y) : kWhite)
                << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureResizeTest,
                         testing::Values(ResizeCase{"Same", 4, 3}, ResizeCase{"Wider", 7, 3},
                                         ResizeCase{"Taller", 4, 6}, ResizeCase{"Larger", 9, 8},
                                         ResizeCase{"Narrower", 2, 3}, ResizeCase{"Shorter", 4, 1},
                                         ResizeCase{"Smaller", 1, 1},
                                         ResizeCase{"WiderButShorter", 6, 2}),
                         [](const auto &row) { return row.param.name; });

// Shrinking to 2 x 2 gives up 12 of the 16 pixels for good. If the old values were left in reused
// memory and not overwritten, they would show again at 4 x 4.
TEST(PictureTest, ShrinkingThenEnlargingBringsBackWhite)
{
    Picture picture = randomPicture(4, 4, 11);
    const Picture original = picture;
    picture.setHeight(2);
    picture.setWidth(2);
    picture.setHeight(4);
    picture.setWidth(4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(picture.pixel(x, y), x < 2 && y < 2 ? original.pixel(x, y) : kWhite);
        }
    }
}

// A window being resized by hand sends one size after another, growing and shrinking a little
// each time, and one side at a time; the picture reuses its memory for many of them and moves its
// rows about in it. After every step it must hold what a fresh copy of the kept pixels would.
TEST(PictureTest, LongRunOfSmallResizesKeepsTopLeftAndFillsWhite)
{
    Picture picture = randomPicture(12, 10, 3);
    // What the picture must show: every pixel ever lost to a resize is white once it comes back.
    std::vector<std::vector<std::uint32_t>> model(10, std::vector<std::uint32_t>(12));
    // The checked access of at() turns a wrong index in the test itself into an exception instead
    // of a stray read.
    const auto at = [&model](int x, int y) -> std::uint32_t & {
        return model.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x));
    };
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            at(x, y) = picture.pixel(x, y);
        }
    }
    // The fixed seed repeats the same sizes from run to run, so a failing round can be reproduced
    // with the same standard library.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> step(-3, 3);
    int width = 12;
    int height = 10;
    for (int round = 0; round < 400; ++round) {
        if (round % 2 == 0) {
            // Zero is within the range, so the run can also empty the picture and fill it again,
            // which must bring back white only.
            width = std::clamp(width + step(random), 0, 16);
            picture.setWidth(width);
        } else {
            height = std::clamp(height + step(random), 0, 14);
            picture.setHeight(height);
        }
        // Rows cut off here are lost, and rows added start out empty, so the loop below fills them
        // with white over their whole width. Existing rows are cut or get white at the right end
        // only.
        model.resize(static_cast<std::size_t>(height));
        for (auto &row : model) {
            row.resize(static_cast<std::size_t>(width), kWhite);
        }
        ASSERT_EQ(picture.width(), width);
        ASSERT_EQ(picture.height(), height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(picture.pixel(x, y), at(x, y))
                    << "round " << round << " at " << x << "," << y;
            }
        }
        // Cut pixels land where the picture shows them, whatever became of its memory.
        if (width > 0 && height > 0) {
            // The remainder keeps the position inside whatever size the picture has now: round 13
            // at 5 x 4 paints (3, 1).
            const int x = round % width;
            const int y = round % height;
            picture.setPixel(x, y, kCutColor);
            // The model takes the same change, so later rounds also check that painted pixels
            // survive the resizes.
            at(x, y) = pixelFromColor(kCutColor);
        }
    }
}

// The width alone goes to zero and the height stays 3, so setting the width again is enough to get
// 9 pixels, all white.
TEST(PictureTest, ZeroSideEmptiesAndForgetsPixels)
{
    Picture picture = randomPicture(3, 3, 5);
    picture.setWidth(0);
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(picture.height(), 3);
    picture.setWidth(3);
    EXPECT_EQ(pixelsOf(picture), std::vector<std::uint32_t>(9, kWhite));
}

TEST(PictureTest, NegativeSizeCountsAsZero)
{
    Picture picture = randomPicture(3, 3, 5);
    picture.setHeight(-4);
    EXPECT_EQ(picture.height(), 0);
    EXPECT_TRUE(picture.isEmpty());
}

TEST(PictureTest, SetPixelInsideChangesOnlyThatPixel)
{
    Picture picture = randomPicture(5, 4, 3);
    const Picture before = picture;
    picture.setPixel(2, 1, kCutColor);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool painted = x == 2 && y == 1;
            EXPECT_EQ(picture.pixel(x, y),
                      painted ? pixelFromColor(kCutColor) : before.pixel(x, y));
        }
    }
}

// A position outside the 5 x 4 picture.
struct PositionCase
{
    std::string name;
    int x;
    int y;
};

// Failure messages name the row.
void PrintTo(const PositionCase &row, std::ostream *out)
{
    *out << row.name;
}

class PictureOutsideTest : public testing::TestWithParam<PositionCase>
{};

TEST_P(PictureOutsideTest, SetPixelIsIgnoredAndPixelIsZero)
{
    Picture picture = randomPicture(5, 4, 9);
    const std::vector<std::uint32_t> before = pixelsOf(picture);
    picture.setPixel(GetParam().x, GetParam().y, kCutColor);
    EXPECT_EQ(pixelsOf(picture), before);
    // Zero differs from a pixel made by pixelFromColor, whose top byte is 0xff, so a caller can
    // tell outside from black.
    EXPECT_EQ(picture.pixel(GetParam().x, GetParam().y), 0u);
}

// The last column is 4 and the last row 3, so 5 and 4 are the first ones outside. RightEdge needs
// a check of x itself: with rows stored one after another, (5, 0) would fall on (0, 1). The
// smallest int is written as a subtraction because 2147483648 does not fit into an int.
INSTANTIATE_TEST_SUITE_P(Positions, PictureOutsideTest,
                         testing::Values(PositionCase{"LeftOfPicture", -1, 0},
                                         PositionCase{"AbovePicture", 0, -1},
                                         PositionCase{"RightEdge", 5, 0},
                                         PositionCase{"BottomEdge", 0, 4},
                                         PositionCase{"FarAway", 100000, 100000},
                                         PositionCase{"MostNegative", -2147483647 - 1, 0}),
                         [](const auto &row) { return row.param.name; });

// A pixel set while there is no width is dropped, not kept for later: once the picture is 1 x 5,
// that place is white.
TEST(PictureTest, SetPixelOnEmptyPictureIsIgnored)
{
    Picture picture;
    picture.setHeight(5);
    picture.setPixel(0, 0, kCutColor);
    EXPECT_TRUE(picture.isEmpty());
    picture.setWidth(1);
    EXPECT_EQ(picture.pixel(0, 0), kWhite);
}

// The two pictures differ in both sides and in pixel count, 6 against 10, so exchanging only the
// sizes or only the pixels would be noticed.
TEST(PictureTest, SwapExchangesEverything)
{
    Picture first = randomPicture(3, 2, 1);
    Picture second = randomPicture(2, 5, 2);
    const auto firstPixels = pixelsOf(first);
    const auto secondPixels = pixelsOf(second);
    first.swap(second);
    EXPECT_EQ(first.width(), 2);
    EXPECT_EQ(first.height(), 5);
    EXPECT_EQ(pixelsOf(first), secondPixels);
    EXPECT_EQ(second.width(), 3);
    EXPECT_EQ(second.height(), 2);
    EXPECT_EQ(pixelsOf(second), firstPixels);
}

} // namespace
