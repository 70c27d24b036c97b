#include "tests/windows/MainWindowFixture.h"

#include <QTimer>

namespace {

class Bleeding : public MainWindowFixture
{};

TEST_F(Bleeding, TicksDripEveryCutPixelOneRowAtATimeUntilItsLengthIsUsedUp)
{
    drag({{10, 20}, {13, 20}}, 2);
    showPending();
    const std::size_t drawsOfTheCut = random.bounds().size();

    for (const int row : {21, 22}) {
        // Every dripping slot moves: RandomSpan(0, 3) answers 0 for each of the three.
        random.push(0, 3);
        tick();
        showPending();
        for (int x = 10; x <= 12; ++x) {
            EXPECT_EQ(shownPixel(x, row), kBleed) << x << "," << row;
            EXPECT_EQ(picturePixel(x, row), kBleed) << x << "," << row;
        }
        EXPECT_TRUE(bleedTimer()->isActive());
    }
    // All three have come to rest: a tick draws nothing, paints nothing more and stops the timer
    // until the next cut.
    tick();
    showPending();
    for (int x = 10; x <= 12; ++x) {
        EXPECT_EQ(shownPixel(x, 23), kWhite) << x;
        EXPECT_EQ(picturePixel(x, 23), kWhite) << x;
    }
    EXPECT_EQ(random.bounds().size(), drawsOfTheCut + 6);
    EXPECT_FALSE(bleedTimer()->isActive());
}

TEST_F(Bleeding, TicksStopWhileNothingDripsAndOnlyACutThatDripsStartsThem)
{
    // Nothing drips at start: the first tick draws nothing and stops the timer.
    ASSERT_TRUE(bleedTimer()->isActive());
    tick();
    EXPECT_FALSE(bleedTimer()->isActive());
    EXPECT_TRUE(random.bounds().empty());

    // Cut pixels that never drip need no ticks.
    window->engine().store.bleedVolume = 0;
    drag({{10, 40}, {12, 40}});
    EXPECT_FALSE(bleedTimer()->isActive());

    window->engine().store.bleedVolume = kDefaultBleedVolume;
    drag({{10, 20}, {12, 20}}, 2);
    ASSERT_TRUE(bleedTimer()->isActive());
    // Its ticks draw once for each dripping slot, as ever.
    random.push(0, 2);
    tick();
    EXPECT_EQ(picturePixel(11, 21), kBleed);
}

TEST_F(Bleeding, OnlySlotsThatDrawZeroMoveOnATick)
{
    drag({{40, 50}, {43, 50}}, 5);
    random.push(1);
    random.push(0);
    random.push(2);
    tick();
    showPending();
    EXPECT_EQ(shownPixel(40, 51), kWhite);
    EXPECT_EQ(shownPixel(41, 51), kBleed);
    EXPECT_EQ(shownPixel(42, 51), kWhite);
    EXPECT_EQ(picturePixel(41, 51), kBleed);
    EXPECT_EQ(picturePixel(40, 51), kWhite);
}

TEST_F(Bleeding, DripPaintsInTheColourOfTheMoment)
{
    drag({{60, 30}, {61, 30}}, 2);
    window->engine().store.bleedColor = colorFromRgb(0, 0, 255);
    random.push(0);
    tick();
    showPending();
    EXPECT_EQ(shownPixel(60, 30), kBleed);
    EXPECT_EQ(shownPixel(60, 31), 0xff0000ffu);
    EXPECT_EQ(picturePixel(60, 31), 0xff0000ffu);
}

} // namespace
