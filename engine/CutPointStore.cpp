/*
 * Keeps cut pixels in a ring of slots, each counting down its own drip.
 */
#include "engine/CutPointStore.h"

#include "engine/RandomSource.h"

void CutPointStore::initialise()
{
    cutIndex = 1;
    bleedColor = kDefaultBleedColor;
    bleedVolume = kDefaultBleedVolume;
}

void CutPointStore::anchor(int x, int y)
{
    // Reuses the current slot, ending any drip still running there.
    cutX[cutIndex] = x;
    cutY[cutIndex] = y;
    dripLeft[cutIndex] = 0;
}

void CutPointStore::record(int x, int y, RandomSource &random)
{
    // A negative volume would give negative drip lengths; every writer keeps it in range.
    assert(bleedVolume >= kMinBleedVolume && bleedVolume <= kMaxBleedVolume);
    ++cutIndex;
    // Slot kSlotCount - 1 is followed by 1, overwriting what that held.
    if (cutIndex >= kSlotCount) {
        cutIndex = 1;
    }
    cutX[cutIndex] = x;
    cutY[cutIndex] = y;
    dripLeft[cutIndex] = RandomSpan(random, 1, bleedVolume);
}

void CutPointStore::clear()
{
    // The slot index, colour and volume stay as they are.
    cutX.clear();
    cutY.clear();
    dripLeft.clear();
}

void CutPointStore::dripStep(int i)
{
    // A count below zero would still read as dripping in isDripping().
    assert(dripLeft[i] > 0);
    ++cutY[i];
    --dripLeft[i];
}

bool CutPointStore::isDripping() const
{
    for (int i = 1; i <= kSlotCount; ++i) {
        if (dripLeft[i] != 0) {
            return true;
        }
    }
    return false;
}
