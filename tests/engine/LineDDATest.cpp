/*
 * Checks the line tracer through the pixels it hands to its callback, collected in order. A line
 * includes its start and leaves out its end, so its length is the larger of the two coordinate
 * distances. Exact cases pin down rounding and direction, a sweep over all directions checks the
 * general rule, and the last test goes to the limits of int.
 */
#include "engine/LineDDA.h"

#include "tests/support/RowName.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<std::pair<int, int>>;

Pixels trace(int x1, int y1, int x2, int y2)
{
    Pixels pixels;
    LineDDA(x1, y1, x2, y2, [&](int x, int y) { pixels.emplace_back(x, y); });
    return pixels;
}

struct LineCase
{
    const char *name;
    int x1, y1, x2, y2;
    Pixels expected;
};

class LineDDAExactTest : public testing::TestWithParam<LineCase>
{};

TEST_P(LineDDAExactTest, GivesThesePixels)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(trace(c.x1, c.y1, c.x2, c.y2), c.expected);
}

// In the tie case, x should be -0.5 at the third pixel, halfway between two columns; it stays at
// 0, the side of the start.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineDDAExactTest,
    testing::Values(
        LineCase{"SamePointNothing", 5, 5, 5, 5, {}},
        LineCase{"OneRightIsTheStartOnly", 10, 10, 11, 10, {{10, 10}}},
        LineCase{"ShallowRise", 10, 10, 13, 11, {{10, 10}, {11, 10}, {12, 11}}},
        LineCase{"StraightUp", 0, 0, 0, -3, {{0, 0}, {0, -1}, {0, -2}}},
        LineCase{"DiagonalDownLeft", 3, 3, 0, 6, {{3, 3}, {2, 4}, {1, 5}}},
        LineCase{"SteepLeftTieStaysOnStartSide", 0, 0, -1, 4, {{0, 0}, {0, 1}, {0, 2}, {-1, 3}}}),
    RowName());

// Every line from the origin to a point of a 15x15 square, all eight octants: the right number of
// pixels, each a step along the longer axis, each within half a pixel of the ideal line.
TEST(LineDDAPropertyTest, EveryDirectionStepsAlongTheLongerAxisNearTheIdealLine)
{
    for (int ex = -7; ex <= 7; ++ex) {
        for (int ey = -7; ey <= 7; ++ey) {
            // Start away from zero, with ex and ey as offsets from it, so that the line crosses
            // neither axis.
            const int sx = 100;
            const int sy = -50;
            const Pixels pixels = trace(sx, sy, sx + ex, sy + ey);
            const auto major = static_cast<std::size_t>(std::max(std::abs(ex), std::abs(ey)));
            ASSERT_EQ(pixels.size(), major) << ex << "," << ey;
            // When both offsets are zero, major is 0 and the loop does not run, so the division by
            // major is never reached.
            for (std::size_t k = 0; k < major; ++k) {
                const double t = static_cast<double>(k) / static_cast<double>(major);
                const auto [x, y] = pixels[k];
                EXPECT_LE(std::abs(x - (sx + t * ex)), 0.5) << ex << "," << ey << " #" << k;
                EXPECT_LE(std::abs(y - (sy + t * ey)), 0.5) << ex << "," << ey << " #" << k;
                if (k > 0) {
                    EXPECT_LE(std::abs(x - pixels[k - 1].first), 1);
                    EXPECT_LE(std::abs(y - pixels[k - 1].second), 1);
                }
            }
        }
    }
}

TEST(LineDDAPropertyTest, CoordinatesAtTheEdgeOfTheIntRangeDoNotOverflow)
{
    // Ends on INT_MAX itself: the tracer has to reach the last pixel without computing a
    // coordinate beyond the range.
    EXPECT_EQ(
        trace(INT_MAX - 3, INT_MIN, INT_MAX, INT_MIN + 2),
        (Pixels{{INT_MAX - 3, INT_MIN}, {INT_MAX - 2, INT_MIN + 1}, {INT_MAX - 1, INT_MIN + 1}}));
    EXPECT_EQ(trace(INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1), (Pixels{{INT_MIN, INT_MAX}}));
}

} // namespace
