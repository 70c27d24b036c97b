/*
 * Checks the ring of cut points on its own, without the engine. A store starts at index 1;
 * anchoring overwrites the current slot, while recording moves to the next slot and gives it a
 * drip length from the volume and the random source. Drip steps then change a slot in place. The
 * slots run from 1, and the last one, 4096, lies outside the ring and has to stay zero.
 */
#include "engine/CutPointStore.h"

#include "tests/support/RowName.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Slot
{
    std::int32_t x, y, drip;
    friend bool operator==(const Slot &, const Slot &) = default;
};

Slot slotAt(const CutPointStore &store, int i)
{
    return {store.cutX[i], store.cutY[i], store.dripLeft[i]};
}

bool allSlotsZero(const CutPointStore &store)
{
    // Starts at 1 and includes kSlotCount, so the slot beyond the ring is checked as well.
    for (int i = 1; i <= kSlotCount; ++i) {
        if (!(slotAt(store, i) == Slot{0, 0, 0})) {
            return false;
        }
    }
    return true;
}

TEST(CutPointStoreTest, StartsWithDefaultsAndEmptySlots)
{
    CutPointStore store;
    EXPECT_EQ(store.cutIndex, 1);
    EXPECT_EQ(store.bleedColor, TColor{204});
    EXPECT_EQ(store.bleedVolume, 100);
    EXPECT_FALSE(store.isCutting);
    EXPECT_TRUE(allSlotsZero(store));
}

TEST(CutPointStoreTest, FirstPressAnchorsSlotOneAndFirstPixelGoesToSlotTwo)
{
    CutPointStore store;
    // At the default volume the length is 1 plus the draw: 1 + 41 = 42 below.
    ScriptedRandom random{41};
    store.anchor(7, 8);
    EXPECT_EQ(slotAt(store, 1), (Slot{7, 8, 0}));
    store.record(9, 10, random);
    EXPECT_EQ(store.cutIndex, 2);
    EXPECT_EQ(slotAt(store, 2), (Slot{9, 10, 42}));
    EXPECT_EQ(store.currentPoint(), (CutPoint{9, 10}));
}

TEST(CutPointStoreTest, RingWrapsFrom4095ToOneAndNeverWritesSlot4096)
{
    CutPointStore store;
    store.bleedVolume = 1; // no draws needed
    ScriptedRandom random;
    // Recording advances before it writes, so a new store fills slot 2 first, and i equals the
    // slot it lands in.
    for (int i = 2; i <= kUsableSlots; ++i) {
        store.record(i, -i, random);
        ASSERT_EQ(store.cutIndex, i);
    }
    // The index stood at 4095, so this point goes to slot 1 instead of 4096.
    store.record(1, -1, random);
    EXPECT_EQ(store.cutIndex, 1);
    EXPECT_EQ(slotAt(store, 1), (Slot{1, -1, 1}));
    // Three more laps: slot 4096 must never be touched.
    for (int i = 0; i < 3 * kUsableSlots; ++i) {
        store.record(1000 + i, 1000 + i, random);
        ASSERT_GE(store.cutIndex, 1);
        ASSERT_LE(store.cutIndex, kUsableSlots);
    }
    EXPECT_EQ(slotAt(store, kSlotCount), (Slot{0, 0, 0}));
}

struct VolumeCase
{
    const char *name;
    std::int32_t volume;
    std::uint32_t scripted;
    std::int32_t expectedDrip;
};

class DripLengthTest : public testing::TestWithParam<VolumeCase>
{};

TEST_P(DripLengthTest, FollowsTheVolume)
{
    const VolumeCase &c = GetParam();
    CutPointStore store;
    store.bleedVolume = c.volume;
    ScriptedRandom random{c.scripted};
    store.record(3, 4, random);
    EXPECT_EQ(store.dripLeft[store.cutIndex], c.expectedDrip);
}

// Lengths run from 1 up to the volume less one: at 200 the highest draw is 198, which gives 199.
// Volume 2 leaves 0 as its single possible draw, hence always 1, and volume 1 ignores the scripted
// value.
INSTANTIATE_TEST_SUITE_P(Volumes, DripLengthTest,
                         testing::Values(VolumeCase{"ZeroNeverDrips", 0, 0, 0},
                                         VolumeCase{"OneAlwaysDripsOne", 1, 0, 1},
                                         VolumeCase{"TwoAlwaysDripsOne", 2, 0, 1},
                                         VolumeCase{"DefaultShortest", 100, 0, 1},
                                         VolumeCase{"DefaultLongest", 100, 98, 99},
                                         VolumeCase{"MaximumLongest", 200, 198, 199}),
                         RowName());

TEST(CutPointStoreTest, VolumeOneDrawsNothing)
{
    CutPointStore store;
    store.bleedVolume = 1;
    ScriptedRandom random;
    store.record(0, 0, random);
    EXPECT_TRUE(random.bounds().empty());
}

TEST(CutPointStoreTest, ClearZeroesSlotsButKeepsTheIndex)
{
    CutPointStore store;
    store.bleedVolume = 1;
    ScriptedRandom random;
    for (int i = 0; i < 10; ++i) {
        store.record(50 + i, 60, random);
    }
    store.isCutting = true;
    store.clear();
    // Ten points recorded from index 1 leave it at 11, and clearing does not take it back.
    EXPECT_EQ(store.cutIndex, 11);
    EXPECT_TRUE(allSlotsZero(store));
    EXPECT_EQ(store.currentPoint(), (CutPoint{0, 0}));
    EXPECT_EQ(store.bleedVolume, 1);

    // A press after Clear anchors at the kept index, and recording goes on from there.
    store.anchor(5, 6);
    EXPECT_EQ(slotAt(store, 11), (Slot{5, 6, 0}));
    store.record(7, 8, random);
    EXPECT_EQ(store.cutIndex, 12);
}

TEST(CutPointStoreTest, AnchorStopsTheNewestDrip)
{
    CutPointStore store;
    ScriptedRandom random{30};
    store.record(20, 20, random);
    // Steps once first, so that the anchor has to replace a slot that has already moved and still
    // has steps left.
    store.dripStep(store.cutIndex);
    store.anchor(40, 41);
    EXPECT_EQ(slotAt(store, store.cutIndex), (Slot{40, 41, 0}));
}

TEST(CutPointStoreTest, DripStepMovesDownAndCountsDown)
{
    CutPointStore store;
    ScriptedRandom random{2};
    store.record(20, 30, random);
    const int i = store.cutIndex;
    store.dripStep(i);
    // The scripted 2 gave three steps; one is used, so y goes from 30 to 31 and two remain.
    EXPECT_EQ(slotAt(store, i), (Slot{20, 31, 2}));
    store.dripStep(i);
    store.dripStep(i);
    EXPECT_EQ(slotAt(store, i), (Slot{20, 33, 0}));
    EXPECT_EQ(store.currentPoint(), (CutPoint{20, 33}));
}

} // namespace
