#include "engine/CutEngine.h"

#include "engine/LineDDA.h"
#include "engine/RandomSource.h"

CutEngine::CutEngine(RandomSource &random) : random_(random) {}

void CutEngine::FormMouseDown(int x, int y)
{
    store.anchor(x, y);
    if (window_) {
        window_->setKnife(Knife::Pressed);
        window_->captureMouse();
    }
    store.isCutting = true;
}

void CutEngine::FormMouseMove(int x, int y)
{
    if (!store.isCutting) {
        return;
    }
    const CutPoint from = store.currentPoint();
    LineDDA(from.x, from.y, x, y, [this](int px, int py) { CutPointProc(px, py); });
}

void CutEngine::FormMouseUp()
{
    store.isCutting = false;
    if (window_) {
        window_->setKnife(Knife::Resting);
    }
}

void CutEngine::CutPointProc(int x, int y)
{
    ++cutPixelCount_;
    store.record(x, y, random_);
    if (window_ && store.dripLeft[store.cutIndex] > 0) {
        window_->startBleeding();
    }
    paint(x, y);
}

void CutEngine::tmVrellTimer()
{
    // Two passes with the same result as deciding, stepping and painting each slot in turn. The
    // first draws for every dripping slot, in slot order, whether it moves (one chance in three:
    // RandomSpan(0, 3) gives 0, 1 or 2) and notes the ones that do without branching on the draw,
    // which no branch predictor can guess; the second steps and paints them in the same order.
    int movingCount = 0;
    bool dripping = false;
    for (int i = 1; i <= kSlotCount; ++i) {
        if (store.dripLeft[i] == 0) {
            continue;
        }
        dripping = true;
        moving_[static_cast<std::size_t>(movingCount)] = i;
        movingCount += RandomSpan(random_, 0, 3) == 0 ? 1 : 0;
    }
    dripsInLastTick_ = movingCount;
    if (!dripping) {
        if (window_) {
            window_->stopBleeding();
        }
        return;
    }
    for (int k = 0; k < movingCount; ++k) {
        const int i = moving_[static_cast<std::size_t>(k)];
        store.dripStep(i);
        paint(store.cutX[i], store.cutY[i]);
    }
}

void CutEngine::paint(int x, int y)
{
    // The colour is read for every pixel, so a drip under way takes up a new colour at once.
    if (windowTarget_) {
        windowTarget_->setPixel(x, y, store.bleedColor);
    }
    if (pictureTarget_) {
        pictureTarget_->setPixel(x, y, store.bleedColor);
    }
}
