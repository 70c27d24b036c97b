/*
 * Copies rectangles out of a picture into one gapless pixel buffer and plays them back in the
 * picture's row order. The constructor stores rectangle after rectangle, and forEachRow() finds
 * each one again by adding up areas, so both must keep the same order and layout.
 */
#include "recording/FrameUpdate.h"

#include "picture/Picture.h"

#include <algorithm>
#include <cassert>
#include <utility>

FrameUpdate::FrameUpdate(int tick, const Picture &picture, std::vector<PixelRect> rects)
    : tick_(tick), rects_(std::move(rects))
{
    std::size_t area = 0;
    for (const PixelRect &rect : rects_) {
        assert(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= picture.width() &&
               rect.y + rect.height <= picture.height());
        area += areaOf(rect);
    }
    // Reserved, not sized: the pixels are written once, without zeros first.
    pixels_.reserve(area);
    const Pixel *source = picture.bits();
    for (const PixelRect &rect : rects_) {
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const Pixel *row = source + offsetOf(rect.x, y, picture.width());
            pixels_.insert(pixels_.end(), row, row + rect.width);
        }
    }
}

std::size_t FrameUpdate::byteSize() const
{
    return pixels_.size() * sizeof(Pixel) + rects_.size() * sizeof(PixelRect);
}

void FrameUpdate::forEachRow(const RowVisitor &visit) const
{
    // The rectangles of one row of tiles share their top and height; their rows are visited
    // together, one row of the picture at a time.
    std::size_t bandStart = 0;
    const Pixel *bandPixels = pixels_.data();
    while (bandStart < rects_.size()) {
        const PixelRect &first = rects_[bandStart];
        std::size_t bandEnd = bandStart;
        std::size_t bandArea = 0;
        // Equal tops make a band. Its rectangles must also share a height, since the loop below
        // reads first.height rows from each.
        while (bandEnd < rects_.size() && rects_[bandEnd].y == first.y) {
            assert(rects_[bandEnd].height == first.height);
            bandArea += areaOf(rects_[bandEnd]);
            ++bandEnd;
        }
        for (int row = 0; row < first.height; ++row) {
            // For rectangles of 16x16 and 32x16, row 2 lies at pixel 2 * 16 = 32 for the first and
            // 256 + 2 * 32 = 320 for the second; the next band starts at 256 + 512 = 768.
            const Pixel *rect = bandPixels;
            for (std::size_t i = bandStart; i < bandEnd; ++i) {
                const auto width = static_cast<std::size_t>(rects_[i].width);
                visit(rects_[i].x, first.y + row,
                      std::span<const Pixel>(rect + static_cast<std::size_t>(row) * width, width));
                rect += areaOf(rects_[i]);
            }
        }
        bandPixels += bandArea;
        bandStart = bandEnd;
    }
}
