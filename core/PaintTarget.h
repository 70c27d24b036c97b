#pragma once

#include "core/TColor.h"

// A canvas that takes one pixel at a time. Cuts and drips paint every pixel on two of them: the
// window's canvas first, so that it shows at once, then the picture's, so that it lasts.
class PaintTarget
{
public:
    virtual ~PaintTarget() = default;

    // Sets the pixel at (x, y) to color. A pixel outside the target is ignored.
    virtual void setPixel(int x, int y, TColor color) = 0;

protected:
    PaintTarget() = default;
    PaintTarget(const PaintTarget &) = default;
    PaintTarget &operator=(const PaintTarget &) = default;
};
