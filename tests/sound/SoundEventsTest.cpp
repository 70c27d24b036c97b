#include "sound/SoundEvents.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundEvents, StartSwitchedOffWithNothingCounted)
{
    const SoundEvents events;
    EXPECT_EQ(events.soundSwitch(), SoundSwitch::Off);
    EXPECT_EQ(events.counts(), SoundEvents::Counts{});
}

TEST(SoundEvents, CutPixelsAddUp)
{
    SoundEvents events;
    events.cutPainted(3);
    events.cutPainted(0);
    events.cutPainted(4000);
    EXPECT_EQ(events.counts().cutPixels, 4003u);
}

TEST(SoundEvents, EachTickIsCountedWithItsOwnDrips)
{
    SoundEvents events;
    const struct
    {
        int drips;
        std::uint32_t ticks;
    } rows[] = {{5, 1}, {4095, 2}, {0, 3}, {1, 4}};
    for (const auto &row : rows) {
        events.dripped(row.drips);
        EXPECT_EQ(events.counts().ticks, row.ticks);
        EXPECT_EQ(events.counts().drips, static_cast<std::uint32_t>(row.drips));
    }
    EXPECT_EQ(events.counts().cutPixels, 0u);
}

// The mixer tells what is new by the counts going up: switching sound on or off must leave them
// as they are, or a cut made before the switch would sound after it.
TEST(SoundEvents, SwitchingLeavesTheCountsAsTheyAre)
{
    SoundEvents events;
    events.cutPainted(5);
    events.dripped(3);
    const SoundEvents::Counts before = events.counts();

    events.setSwitch(SoundSwitch::On);
    EXPECT_EQ(events.counts(), before);
    EXPECT_EQ(events.soundSwitch(), SoundSwitch::On);

    events.cutPainted(2);
    events.setSwitch(SoundSwitch::Off);
    EXPECT_EQ(events.counts().cutPixels, 7u);
    EXPECT_EQ(events.counts().ticks, before.ticks);
    EXPECT_EQ(events.soundSwitch(), SoundSwitch::Off);
}

} // namespace
