#pragma once

#include "core/Pixel.h"
#include "recording/ChangedTiles.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class Picture;

// What one tick changed: the pixels of its changed tiles, copied out of the picture on the
// user-interface thread so that the encoding thread never reads the picture itself.
class FrameUpdate
{
public:
    // Copies the pixels of rects, which lie inside picture and come as ChangedTiles::take() gives
    // them: a row of tiles after the other, from the left within a row.
    FrameUpdate(int tick, const Picture &picture, std::vector<PixelRect> rects);

    // The tick after which the picture looked so: the frame is shown from tick ticks on.
    int tick() const { return tick_; }
    // The memory the update holds.
    std::size_t byteSize() const;
    // Calls visit with each row of each rectangle, its leftmost pixel at (x, y), in the order in
    // which the picture's pixels lie in memory: row after row from the top, and from the left
    // within a row.
    using RowVisitor = std::function<void(int x, int y, std::span<const Pixel> row)>;
    void forEachRow(const RowVisitor &visit) const;

private:
    int tick_;
    std::vector<PixelRect> rects_;
    std::vector<Pixel> pixels_; // the rectangles' rows, one rectangle after the other
};
