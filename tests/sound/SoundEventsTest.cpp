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

TEST(SoundEvents, SwitchIsKept)
{
    SoundEvents events;
    events.setSwitch(SoundSwitch::On);
    EXPECT_EQ(events.soundSwitch(), SoundSwitch::On);
    events.setSwitch(SoundSwitch::Off);
    EXPECT_EQ(events.soundSwitch(), SoundSwitch::Off);
}

} // namespace
