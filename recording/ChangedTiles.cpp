/*
 * Notes painted tiles twice, as one byte per tile and as a list of tile indices. The byte keeps a
 * tile from entering the list again; the list lets take() visit just the marked tiles. Both must
 * change together, or a tile is reported twice or never again.
 */
#include "recording/ChangedTiles.h"

#include <algorithm>

namespace {

std::size_t tilesAlong(int side)
{
    // Rounds up so that a partial tile at the edge counts: 40 pixels give 55 / 16 = 3 tiles.
    return static_cast<std::size_t>((side + kTileSide - 1) / kTileSide);
}

} // namespace

ChangedTiles::ChangedTiles(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), columns_(tilesAlong(width_)),
      isMarked_(columns_ * tilesAlong(height_), 0)
{
    marked_.reserve(isMarked_.size());
}

void ChangedTiles::markAll()
{
    for (std::size_t tile = 0; tile < isMarked_.size(); ++tile) {
        if (isMarked_[tile] == 0) {
            isMarked_[tile] = 1;
            marked_.push_back(tile);
        }
    }
}

std::vector<PixelRect> ChangedTiles::take()
{
    // Sorted, the tiles come in the order the picture's rows lie in memory, and the neighbours to
    // be joined come one after the other.
    std::sort(marked_.begin(), marked_.end());
    std::vector<PixelRect> rects;
    std::size_t run = 0;
    while (run < marked_.size()) {
        const std::size_t first = marked_[run];
        std::size_t end = run + 1;
        // With 3 columns, tiles 2 and 3 are consecutive, but 3 % 3 == 0 begins a new row, so the
        // run ends.
        while (end < marked_.size() && marked_[end] == marked_[end - 1] + 1 &&
               marked_[end] % columns_ != 0) {
            ++end;
        }
        const int column = static_cast<int>(first % columns_);
        const int row = static_cast<int>(first / columns_);
        const int x = column * kTileSide;
        const int y = row * kTileSide;
        const int tiles = static_cast<int>(end - run);
        rects.push_back(
            {x, y, std::min(tiles * kTileSide, width_ - x), std::min(kTileSide, height_ - y)});
        run = end;
    }
    for (const std::size_t tile : marked_) {
        isMarked_[tile] = 0;
    }
    marked_.clear();
    return rects;
}
