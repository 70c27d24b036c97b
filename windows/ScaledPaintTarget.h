#pragma once

#include "core/PaintTarget.h"

// A paint target of larger pixels laid over a finer one: each pixel painted here covers ratio
// pixels of the finer target along each side, and all of those are painted. It lets cuts and drips
// keep to the pixels of the program's windows on a picture of the screen's device pixels, which
// has ratio of them to a window pixel at a display scale of ratio.
class ScaledPaintTarget final : public PaintTarget
{
public:
    // target must outlive its use here; ratio is at least 1.
    void setTarget(PaintTarget *target, double ratio);

    // Paints the block of the finer target that the pixel at (x, y) covers: the finer pixels from
    // floor(x * ratio) up to, but not including, floor((x + 1) * ratio), and the same down.
    void setPixel(int x, int y, TColor color) override;

private:
    PaintTarget *target_ = nullptr;
    double ratio_ = 1;
};
