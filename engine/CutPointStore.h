#pragma once

#include "core/TColor.h"

#include <array>
#include <cassert>
#include <cstdint>

class RandomSource;

// The ring holds 4096 slots indexed 1 to 4096, but the index wraps from 4095 back to 1, so slot
// 4096 is never written and 4095 slots are usable.
inline constexpr int kSlotCount = 4096;
inline constexpr int kUsableSlots = kSlotCount - 1;

inline constexpr int kMinBleedVolume = 0;
inline constexpr int kMaxBleedVolume = 200;
inline constexpr int kDefaultBleedVolume = 100;

// One field of every slot: 4096 signed 32-bit values, indexed 1 to 4096.
class SlotArray
{
public:
    std::int32_t &operator[](int index)
    {
        assert(index >= 1 && index <= kSlotCount);
        return values_[static_cast<std::size_t>(index - 1)];
    }
    std::int32_t operator[](int index) const
    {
        assert(index >= 1 && index <= kSlotCount);
        return values_[static_cast<std::size_t>(index - 1)];
    }
    void clear() { values_.fill(0); }

private:
    std::array<std::int32_t, kSlotCount> values_{};
};

struct CutPoint
{
    int x = 0;
    int y = 0;
    friend bool operator==(const CutPoint &, const CutPoint &) = default;
};

// Every pixel a cut produces, remembered as a slot (x, y, drip steps left) so that it can bleed
// later, and the two bleed settings. A fixed ring that overwrites its oldest slots: nothing is
// allocated or removed, ever.
class CutPointStore
{
public:
    CutPointStore() { initialise(); }

    SlotArray cutX;
    SlotArray cutY;            // grows by one with every drip step
    SlotArray dripLeft;        // drip steps still to make; 0 means the slot is at rest
    std::int32_t cutIndex = 1; // the slot written most recently, always 1 to 4095
    bool isCutting = false;    // from a press until the next release of any button
    std::int32_t bleedVolume = kDefaultBleedVolume; // 0 to 200
    TColor bleedColor = kDefaultBleedColor;

    // The index starts at 1 and the settings at their defaults; the slots are left as they are.
    void initialise();
    // The most recent slot becomes (x, y) at rest; the index stays, so a drip there stops.
    void anchor(int x, int y);
    // Where the next traced line starts. It moves down while the most recent slot drips.
    CutPoint currentPoint() const { return {cutX[cutIndex], cutY[cutIndex]}; }
    // Writes (x, y) into the next slot with a drip length drawn from the bleed volume.
    void record(int x, int y, RandomSource &random);
    // Every slot becomes (0, 0, 0); the index keeps its value.
    void clear();
    // Slot i moves one pixel down and has one step less to go.
    void dripStep(int i);
    // Whether any slot has drip steps left.
    bool isDripping() const;
};
