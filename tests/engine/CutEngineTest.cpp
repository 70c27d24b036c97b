/*
 * Drives the cut engine with mouse presses, moves, releases and timer ticks, and checks what
 * reaches the window, the paint targets and the point store. The random source is scripted, so a
 * test queues its draws before the call that uses them. Both targets and the window hooks append
 * to one log, which fixes the order of events across all three. Tests often clear that log once
 * the cut is set up, so that the comparison covers the step of interest alone.
 */
#include "engine/CutEngine.h"

#include "tests/support/ScriptedRandom.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One log shared by both paint targets and the window hooks, so that tests see the order of
// everything the engine does.
struct Event
{
    std::string what; // "window", "picture", "knife1", "knife2", "capture", "start", "stop"
    // Position and colour stay zero for the window hooks, so Event{"stop"} compares equal to a
    // logged stop.
    int x = 0;
    int y = 0;
    TColor color = 0;
    friend bool operator==(const Event &, const Event &) = default;
};

using Log = std::vector<Event>;

class LoggingTarget final : public PaintTarget
{
public:
    LoggingTarget(Log &log, std::string name) : log_(log), name_(std::move(name)) {}
    void setPixel(int x, int y, TColor color) override { log_.push_back({name_, x, y, color}); }

private:
    // A reference, not a copy: the log has to outlive the target, and both targets must be given
    // the same one for their order to show.
    Log &log_;
    std::string name_;
};

class LoggingWindow final : public CutWindow
{
public:
    explicit LoggingWindow(Log &log) : log_(log) {}
    void setKnife(Knife knife) override
    {
        // Two names cover the knife: Pressed logs as "knife2" and every other value as "knife1".
        log_.push_back({knife == Knife::Pressed ? "knife2" : "knife1"});
    }
    void captureMouse() override { log_.push_back({"capture"}); }
    void startBleeding() override { log_.push_back({"start"}); }
    void stopBleeding() override { log_.push_back({"stop"}); }

private:
    Log &log_;
};

class CutEngineTest : public testing::Test
{
protected:
    // The engine is given the addresses of fixture members, which live as long as it does.
    CutEngineTest()
    {
        engine.setWindow(&window);
        engine.setWindowTarget(&windowTarget);
        engine.setPictureTarget(&pictureTarget);
    }

    // The pixels painted on one target, in order.
    std::vector<std::pair<int, int>> painted(const std::string &target) const
    {
        // Filters by name and keeps the log's order, so the drips of a tick come out in the order
        // in which they were painted.
        std::vector<std::pair<int, int>> pixels;
        for (const Event &e : log) {
            if (e.what == target) {
                pixels.emplace_back(e.x, e.y);
            }
        }
        return pixels;
    }

    // The order of these members matters. The targets and the window bind to log and the engine is
    // built from random, so those two are declared first; engine comes last and is destroyed
    // before what it points to.
    Log log;
    ScriptedRandom random;
    LoggingTarget windowTarget{log, "window"};
    LoggingTarget pictureTarget{log, "picture"};
    LoggingWindow window{log};
    CutEngine engine{random};
};

TEST_F(CutEngineTest, PressAndReleaseWithoutMovingPaintsNothing)
{
    engine.FormMouseDown(30, 40);
    EXPECT_TRUE(engine.store.isCutting);
    engine.FormMouseUp();
    EXPECT_FALSE(engine.store.isCutting);
    // The press changes the knife before it captures the mouse, and the release logs nothing but
    // the knife going back.
    EXPECT_EQ(log, (Log{{"knife2"}, {"capture"}, {"knife1"}}));
    const int i = engine.store.cutIndex;
    EXPECT_EQ(engine.store.cutX[i], 30);
    EXPECT_EQ(engine.store.cutY[i], 40);
    EXPECT_EQ(engine.store.dripLeft[i], 0);
    // Anchoring a point asks for no random number; drip lengths are drawn when pixels are
    // recorded.
    EXPECT_TRUE(random.bounds().empty());
}

TEST_F(CutEngineTest, MovePaintsEachPixelOnTheWindowThenThePicture)
{
    // Queues the value 4 three times: the line from (10, 10) to (13, 11) has three pixels, and
    // each draws its own drip length.
    random.push(4, 3);
    engine.FormMouseDown(10, 10);
    log.clear();
    engine.FormMouseMove(13, 11);
    const TColor red = kDefaultBleedColor;
    // Each pixel drips, so each one, once recorded, also tells the window that ticks are needed.
    EXPECT_EQ(log, (Log{{"start"},
                        {"window", 10, 10, red},
                        {"picture", 10, 10, red},
                        {"start"},
                        {"window", 11, 10, red},
                        {"picture", 11, 10, red},
                        {"start"},
                        {"window", 12, 11, red},
                        {"picture", 12, 11, red}}));
    // Recorded in slots 2, 3 and 4, each with its own drip length from the volume.
    EXPECT_EQ(engine.store.cutIndex, 4);
    // At the default volume of 100 the length is 1 plus a draw below 99, here 1 + 4 = 5.
    EXPECT_EQ(engine.store.dripLeft[2], 5);
    EXPECT_EQ(random.bounds(), (std::vector<std::uint32_t>(3, 99)));
}

TEST_F(CutEngineTest, LineLagsOnePixelAndRepeatsItsLastPixel)
{
    // Five draws in all: one for the single pixel of the first move and four for the second move.
    random.push(0, 5);
    engine.FormMouseDown(10, 10);
    engine.FormMouseMove(11, 10);
    EXPECT_EQ(painted("picture"), (std::vector<std::pair<int, int>>{{10, 10}}));
    // The line starts from the last recorded pixel (10, 10), not from the last mouse position (11,
    // 10). From 10 to 14 it gives 10, 11, 12 and 13, so 10 is painted twice and the end point is
    // left for the next move.
    engine.FormMouseMove(14, 10);
    EXPECT_EQ(painted("picture"),
              (std::vector<std::pair<int, int>>{{10, 10}, {10, 10}, {11, 10}, {12, 10}, {13, 10}}));
}

TEST_F(CutEngineTest, MovesDoNothingAtRest)
{
    // Covers both resting states: before the first press, and after a release further down.
    engine.FormMouseMove(50, 50);
    engine.FormMouseDown(0, 0);
    engine.FormMouseUp();
    log.clear();
    engine.FormMouseMove(20, 20);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(random.bounds().empty());
}

TEST_F(CutEngineTest, SecondPressReanchorsAndStopsTheNewestDrip)
{
    random.push(50, 2);
    engine.FormMouseDown(0, 0);
    engine.FormMouseMove(2, 0);
    // The two pixels went to slots 2 and 3; slot 3 is the newest, with 1 + 50 = 51 steps.
    ASSERT_EQ(engine.store.dripLeft[engine.store.cutIndex], 51);
    // A second press with no release between. It overwrites slot 3 instead of moving on to slot 4,
    // which is why that pixel's drip ends.
    engine.FormMouseDown(100, 100);
    EXPECT_EQ(engine.store.cutIndex, 3);
    EXPECT_EQ(engine.store.dripLeft[3], 0);
    EXPECT_EQ(engine.store.currentPoint(), (CutPoint{100, 100}));
    EXPECT_TRUE(engine.store.isCutting);
}

TEST_F(CutEngineTest, ClearDuringACutStartsTheNextLineAtTheOrigin)
{
    random.push(0, 3);
    engine.FormMouseDown(10, 0);
    // Clearing zeroes the slots but leaves the cut running, so the current point now reads (0, 0).
    // Without it, the move to (3, 0) would trace leftwards from (10, 0).
    engine.store.clear();
    log.clear();
    engine.FormMouseMove(3, 0);
    EXPECT_EQ(painted("window"), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(CutEngineTest, TickWithNothingDrippingDrawsAndPaintsNothingAndLetsTheTicksStop)
{
    engine.FormMouseDown(5, 5);
    engine.FormMouseUp();
    log.clear();
    for (int i = 0; i < 3; ++i) {
        engine.tmVrellTimer();
    }
    // Every idle tick asks the window to stop, even if an earlier one already did.
    EXPECT_EQ(log, (Log{{"stop"}, {"stop"}, {"stop"}}));
    EXPECT_TRUE(random.bounds().empty());
}

TEST_F(CutEngineTest, TickThatBringsTheLastDripToRestStillRunsTheNextFindsNothing)
{
    engine.store.bleedVolume = 1; // RandomSpan(1, 1) draws nothing: every pixel drips one step
    engine.FormMouseDown(3, 4);
    engine.FormMouseMove(5, 4);
    engine.FormMouseUp();
    log.clear();

    // One zero for each of the two pixels at (3, 4) and (4, 4). Both take their single step in
    // this tick and come to rest.
    random.push(0, 2);
    engine.tmVrellTimer();
    EXPECT_EQ(painted("window"), (std::vector<std::pair<int, int>>{{3, 5}, {4, 5}}));
    // A tick that moved something does not stop the ticks, even when nothing is left to drip. The
    // stop comes from the following tick, which finds no drip.
    EXPECT_EQ(std::count(log.begin(), log.end(), Event{"stop"}), 0);
    engine.tmVrellTimer();
    EXPECT_EQ(log.back(), Event{"stop"});
    // The idle tick drew nothing and the first tick used up both values.
    EXPECT_EQ(random.remaining(), 0u);
}

TEST_F(CutEngineTest, EachDrippingSlotMovesWhenItsDrawIsZero)
{
    // Four cut pixels, each with 10 drip steps to go.
    random.push(10, 4);
    engine.FormMouseDown(0, 0);
    engine.FormMouseMove(4, 0);
    engine.FormMouseUp();
    log.clear();

    // One draw per dripping slot in slot order (2, 3, 4, 5), each one chance in three.
    random.push(0);
    random.push(1);
    random.push(2);
    random.push(0);
    engine.tmVrellTimer();
    // Looks at the last four bounds alone, because the cut itself drew four times before, with
    // bound 99.
    EXPECT_EQ(std::vector<std::uint32_t>(random.bounds().end() - 4, random.bounds().end()),
              (std::vector<std::uint32_t>(4, 3)));
    EXPECT_EQ(painted("window"), (std::vector<std::pair<int, int>>{{0, 1}, {3, 1}}));
    EXPECT_EQ(painted("picture"), painted("window"));
    // A scripted 10 gives a length of 1 + 10 = 11. Slot 2 drew 0 and moved, leaving 10; slot 3
    // drew 1, so it stayed put and keeps its 11.
    EXPECT_EQ(engine.store.dripLeft[2], 10);
    EXPECT_EQ(engine.store.dripLeft[3], 11);
    EXPECT_EQ(engine.store.cutY[5], 1);
}

TEST_F(CutEngineTest, VolumeOneDripsExactlyOnePixelBelowThenRests)
{
    engine.store.bleedVolume = 1;
    engine.FormMouseDown(7, 9);
    engine.FormMouseMove(8, 9);
    engine.FormMouseUp();
    log.clear();
    random.push(1); // not this tick
    engine.tmVrellTimer();
    // The missed draw paints nothing, yet no stop is logged either, since the drip still has its
    // step to go.
    EXPECT_TRUE(log.empty());
    random.push(0);
    engine.tmVrellTimer();
    EXPECT_EQ(painted("window"), (std::vector<std::pair<int, int>>{{7, 10}}));
    // Remembers the number of draws to show that a slot at rest is passed over without asking for
    // a random number.
    const std::size_t draws = random.bounds().size();
    engine.tmVrellTimer();
    EXPECT_EQ(random.bounds().size(), draws);
    EXPECT_EQ(painted("window").size(), 1u);
}

TEST_F(CutEngineTest, VolumeZeroCutsButNeverDrips)
{
    engine.store.bleedVolume = 0;
    // With the ends reversed the span starts at 0, so each length is 0 + 0 = 0. The draw still
    // happens, once for each of the 20 pixels.
    random.push(0, 20); // RandomSpan(1, 0) asks for a value below 1
    engine.FormMouseDown(0, 0);
    engine.FormMouseMove(20, 5);
    EXPECT_EQ(painted("picture").size(), 20u);
    // No pixel drips, so none asks for ticks.
    EXPECT_EQ(std::count(log.begin(), log.end(), Event{"start"}), 0);
    log.clear();
    for (int i = 0; i < 50; ++i) {
        engine.tmVrellTimer();
    }
    // Checks the targets rather than an empty log, because idle ticks log their stops.
    EXPECT_TRUE(painted("window").empty());
    EXPECT_TRUE(painted("picture").empty());
}

TEST_F(CutEngineTest, DripTakesUpANewColourAtOnce)
{
    random.push(5);
    engine.FormMouseDown(0, 0);
    engine.FormMouseMove(1, 0);
    log.clear();
    random.push(0);
    engine.tmVrellTimer();
    // Changed between two steps of one drip. The colour is read when a pixel is painted, so the
    // pixel at (0, 1) keeps the old colour and the one at (0, 2) gets the new.
    engine.store.bleedColor = colorFromRgb(0, 0, 255);
    random.push(0);
    engine.tmVrellTimer();
    const TColor blue = colorFromRgb(0, 0, 255);
    EXPECT_EQ(log, (Log{{"window", 0, 1, kDefaultBleedColor},
                        {"picture", 0, 1, kDefaultBleedColor},
                        {"window", 0, 2, blue},
                        {"picture", 0, 2, blue}}));
}

TEST_F(CutEngineTest, NextLineStartsFromTheNewestDripsLowerEnd)
{
    random.push(9);
    engine.FormMouseDown(5, 5);
    engine.FormMouseMove(6, 5);
    random.push(0);
    // The cut is still on, and its newest point drips from (5, 5) to (5, 6). The next line
    // therefore runs from y 6 to y 8, which is two pixels and two drip lengths to draw.
    engine.tmVrellTimer();
    random.push(0, 2);
    log.clear();
    engine.FormMouseMove(5, 8);
    EXPECT_EQ(painted("window"), (std::vector<std::pair<int, int>>{{5, 6}, {5, 7}}));
}

TEST_F(CutEngineTest, LongCutOverwritesItsEarliestSlotsAndSlot4096NeverDrips)
{
    engine.store.bleedVolume = 1;
    engine.FormMouseDown(0, 100);
    engine.FormMouseMove(5000, 100); // pixels 0 .. 4999 go to slots 2 .. 4095, 1, 2, ...
    engine.FormMouseUp();
    log.clear();
    // One zero for each of the 4095 slots in use. The cut needed no draws, as volume 1 fixes every
    // length at one step.
    random.push(0, kUsableSlots);
    engine.tmVrellTimer();
    // Only the newest 4095 pixels still drip, each one pixel down.
    const auto drips = painted("picture");
    ASSERT_EQ(drips.size(), static_cast<std::size_t>(kUsableSlots));
    for (const auto &[x, y] : drips) {
        // 5000 - 4095 = 905: the pixels 0 to 904 were overwritten when the ring came round, and
        // their drips went with them.
        EXPECT_GE(x, 5000 - kUsableSlots);
        EXPECT_EQ(y, 101);
    }
    EXPECT_EQ(engine.store.cutX[kSlotCount], 0);
    EXPECT_EQ(engine.store.dripLeft[kSlotCount], 0);
    EXPECT_EQ(random.remaining(), 0u);
}

// What the sound follows: the pixels the cuts traced, and those a tick moved, as painted.
TEST_F(CutEngineTest, CountsTheCutPixelsAndTheLastTicksDrips)
{
    EXPECT_EQ(engine.cutPixelCount(), 0u);
    EXPECT_EQ(engine.dripsInLastTick(), 0);
    // Ten pixels: 4 to the first point, 6 from the last of them (3, 0) to the second.
    random.push(10, 10);
    // The scripted 10s give every pixel 11 steps, more than the three ticks below can use up, so
    // each tick needs exactly ten draws.
    engine.FormMouseDown(0, 0);
    engine.FormMouseMove(4, 0);
    EXPECT_EQ(engine.cutPixelCount(), painted("picture").size());
    engine.FormMouseMove(9, 2);
    EXPECT_EQ(engine.cutPixelCount(), painted("picture").size());
    engine.FormMouseUp();

    const struct
    {
        // A slot moves when its draw is 0, so moved is the number of zeros in the row.
        std::vector<std::uint32_t> draws; // one per dripping slot
        int moved;
    } ticks[] = {{{0, 1, 2, 0, 0, 2, 1, 1, 0, 2}, 4},
                 {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
                 {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 10}};
    for (const auto &tick : ticks) {
        for (const std::uint32_t draw : tick.draws) {
            random.push(draw);
        }
        // Emptied before every tick, so that the painted pixels are those of this tick and can be
        // compared with its count.
        log.clear();
        engine.tmVrellTimer();
        EXPECT_EQ(engine.dripsInLastTick(), tick.moved);
        EXPECT_EQ(painted("picture").size(), static_cast<std::size_t>(tick.moved));
    }
    // Drips do not add to the count of cut pixels.
    EXPECT_EQ(engine.cutPixelCount(), 10u);
}

// Without a window or paint targets the engine records, traces and bleeds as it does with them:
// the same draws leave the same store and the same counts as the engine that paints.
TEST_F(CutEngineTest, RunsWithoutWindowOrTargets)
{
    CutEngine bare(random);
    // Both engines take from the same scripted source, one after the other, so each pass queues
    // its own identical values: three for the lengths and three for the tick.
    for (CutEngine *run : {&bare, &engine}) {
        random.push(0, 3);
        run->FormMouseDown(1, 1);
        run->FormMouseMove(4, 1);
        run->FormMouseUp();
        random.push(0, 3);
        run->tmVrellTimer();
    }
    EXPECT_EQ(bare.store.cutY[2], 2);
    EXPECT_EQ(bare.store.cutIndex, engine.store.cutIndex);
    for (int i = 1; i <= engine.store.cutIndex; ++i) {
        EXPECT_EQ(bare.store.cutX[i], engine.store.cutX[i]) << i;
        EXPECT_EQ(bare.store.cutY[i], engine.store.cutY[i]) << i;
        EXPECT_EQ(bare.store.dripLeft[i], engine.store.dripLeft[i]) << i;
    }
    EXPECT_EQ(bare.cutPixelCount(), engine.cutPixelCount());
    EXPECT_EQ(bare.dripsInLastTick(), engine.dripsInLastTick());
    // Keeps the equal counts above from passing merely because neither engine moved a drip.
    EXPECT_GT(bare.dripsInLastTick(), 0);
    EXPECT_FALSE(painted("picture").empty());
}

} // namespace
