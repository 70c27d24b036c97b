#include "recording/FrameUpdate.h"

#include "picture/Picture.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

std::size_t areaOf(const TileRect &rect)
{
    return static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
}

std::size_t offsetOf(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

} // namespace

FrameUpdate::FrameUpdate(int tick, const Picture &picture, std::vector<TileRect> rects)
    : tick_(tick), rects_(std::move(rects))
{
    std::size_t area = 0;
    for (const TileRect &rect : rects_) {
        assert(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= picture.width() &&
               rect.y + rect.height <= picture.height());
        area += areaOf(rect);
    }
    // Reserved, not sized: the pixels are written once, without zeros first.
    pixels_.reserve(area);
    const Pixel *source = picture.bits();
    for (const TileRect &rect : rects_) {
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const Pixel *row = source + offsetOf(rect.x, y, picture.width());
            pixels_.insert(pixels_.end(), row, row + rect.width);
        }
    }
}

std::size_t FrameUpdate::byteSize() const
{
    return pixels_.size() * sizeof(Pixel) + rects_.size() * sizeof(TileRect);
}

void FrameUpdate::applyTo(std::span<Pixel> canvas, int width) const
{
    const Pixel *in = pixels_.data();
    for (const TileRect &rect : rects_) {
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const std::size_t at = offsetOf(rect.x, y, width);
            assert(at + static_cast<std::size_t>(rect.width) <= canvas.size());
            std::copy_n(in, rect.width, canvas.begin() + static_cast<std::ptrdiff_t>(at));
            in += rect.width;
        }
    }
}
