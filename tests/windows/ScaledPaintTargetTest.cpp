#include "windows/ScaledPaintTarget.h"

#include "tests/support/RowName.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Notes every pixel painted on it, in order.
class PaintLog final : public PaintTarget
{
public:
    void setPixel(int x, int y, TColor) override { painted.emplace_back(x, y); }
    std::vector<QPoint> painted;
};

struct BlockRow
{
    std::string name;
    double ratio;
    QPoint pixel;
    // The finer pixels painted, row after row.
    std::vector<QPoint> block;
};

const BlockRow kBlocks[] = {
    {"ScaleOnePaintsThePixelItself", 1, {3, 4}, {{3, 4}}},
    {"ScaleTwoPaintsTwoByTwo", 2, {3, 4}, {{6, 8}, {7, 8}, {6, 9}, {7, 9}}},
    {"ScaleTwoAtTheOrigin", 2, {0, 0}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    // At 1.5, blocks of one and two finer pixels take turns, leaving no gap.
    {"ScaleOneAndAHalfFirstBlockIsOneWide", 1.5, {0, 0}, {{0, 0}}},
    {"ScaleOneAndAHalfSecondBlockIsTwoWide", 1.5, {1, 0}, {{1, 0}, {2, 0}}},
    {"ScaleOneAndAHalfThirdBlockFollowsWithoutGap", 1.5, {2, 1}, {{3, 1}, {3, 2}}},
    // Drips and cuts above or left of the picture paint there too; the target ignores them.
    {"ScaleTwoLeftOfTheOrigin", 2, {-1, 0}, {{-2, 0}, {-1, 0}, {-2, 1}, {-1, 1}}},
};

class ScaledPaintTargetBlock : public testing::TestWithParam<BlockRow>
{};

TEST_P(ScaledPaintTargetBlock, PaintsTheFinerPixelsThePixelCovers)
{
    PaintLog log;
    ScaledPaintTarget scaled;
    scaled.setTarget(&log, GetParam().ratio);
    scaled.setPixel(GetParam().pixel.x(), GetParam().pixel.y(), kDefaultBleedColor);
    EXPECT_EQ(log.painted, GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ScaledPaintTargetBlock, testing::ValuesIn(kBlocks), RowName());

} // namespace
