#pragma once

#include "core/Pixel.h"
#include "recording/ChangedTiles.h"

#include <cstddef>
#include <span>
#include <vector>

class Picture;

// What one tick changed: the pixels of its changed tiles, copied out of the picture on the
// user-interface thread so that the encoding thread never reads the picture itself.
class FrameUpdate
{
public:
    // Copies the pixels of rects, which lie inside picture.
    FrameUpdate(int tick, const Picture &picture, std::vector<TileRect> rects);

    // The tick after which the picture looked so: the frame is shown from tick ticks on.
    int tick() const { return tick_; }
    // The memory the update holds.
    std::size_t byteSize() const;
    // Writes the copied pixels into canvas, a picture of width pixels a row of the same size.
    void applyTo(std::span<Pixel> canvas, int width) const;

private:
    int tick_;
    std::vector<TileRect> rects_;
    std::vector<Pixel> pixels_; // the rectangles' rows, one rectangle after the other
};
