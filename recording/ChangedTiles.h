#pragma once

#include "core/PixelRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The side of the square tiles in which a recording notes what changed. Small enough that a drip
// brings little unchanged picture along with it, large enough that a tile's rows copy in one go.
inline constexpr int kTileSide = 16;

// Which tiles of a picture were painted since they were last taken. Marking a pixel costs a bounds
// check, a byte test and, the first time its tile is marked, a push onto a list reserved in
// advance: painting never allocates. Taking costs the marked tiles only, not the whole picture.
class ChangedTiles
{
public:
    ChangedTiles(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return marked_.empty(); }

    // Marks the tile of (x, y). A pixel outside the picture is ignored.
    void mark(int x, int y)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return;
        }
        const std::size_t tile = static_cast<std::size_t>(y / kTileSide) * columns_ +
                                 static_cast<std::size_t>(x / kTileSide);
        if (isMarked_[tile] == 0) {
            isMarked_[tile] = 1;
            marked_.push_back(tile);
        }
    }
    // Marks every tile.
    void markAll();

    // The marked tiles as rectangles inside the picture, row of tiles after row of tiles from the
    // top and from the left within a row; neighbours in a row are joined into one rectangle.
    // Nothing is marked afterwards.
    std::vector<PixelRect> take();

private:
    int width_;
    int height_;
    std::size_t columns_;
    std::vector<std::uint8_t> isMarked_; // one byte a tile, row after row
    std::vector<std::size_t> marked_;    // the marked tiles, in the order they were first marked
};
