#include "windows/ScaledPaintTarget.h"

#include <cassert>
#include <cmath>

namespace {

// Where the block of the larger pixel at position starts in the finer target.
int blockStart(int position, double ratio)
{
    return static_cast<int>(std::floor(position * ratio));
}

} // namespace

void ScaledPaintTarget::setTarget(PaintTarget *target, double ratio)
{
    assert(ratio >= 1);
    target_ = target;
    ratio_ = ratio;
}

void ScaledPaintTarget::setPixel(int x, int y, TColor color)
{
    if (!target_) {
        return;
    }
    const int right = blockStart(x + 1, ratio_);
    const int bottom = blockStart(y + 1, ratio_);
    for (int row = blockStart(y, ratio_); row < bottom; ++row) {
        for (int column = blockStart(x, ratio_); column < right; ++column) {
            target_->setPixel(column, row, color);
        }
    }
}
