#include "bmp/Downsampler.h"

#include "core/Pixel.h"

#include <algorithm>
#include <cassert>

namespace {

// A box of a huge picture that the decoder passed over holds up to 2^62 missing pixels, whose
// colour sum needs more than 64 bits. Painted pixels cannot come near that: each costs time.
__extension__ using WideSum = unsigned __int128;

// The rounded average of one channel over a box of area pixels, missing of which never came and
// count as the background's value.
std::uint32_t averageOf(std::uint64_t sum, std::uint64_t missing, std::uint64_t background,
                        std::uint64_t area)
{
    const WideSum total = WideSum{sum} + WideSum{missing} * background;
    return static_cast<std::uint32_t>((total + area / 2) / area);
}

} // namespace

Downsampler::Downsampler(std::int64_t width, std::int64_t height, int side,
                         std::uint32_t background)
    : pictureWidth_(width), pictureHeight_(height), width_(side), height_(side),
      background_(background)
{
    assert(width > 0 && height > 0 && side > 0);
    // The longer side becomes side, the other shrinks in proportion, rounded down but to one
    // pixel at least; this is how Qt fits one size into another.
    if (width <= side && height <= side) {
        width_ = static_cast<int>(width);
        height_ = static_cast<int>(height);
    } else if (width >= height) {
        height_ = static_cast<int>(std::max<std::int64_t>(1, height * side / width));
    } else {
        width_ = static_cast<int>(std::max<std::int64_t>(1, width * side / height));
    }
    boxes_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (std::int64_t tx = 0; tx <= width_; ++tx) {
        columnStarts_.push_back(tx * pictureWidth_ / width_);
    }
}

std::int64_t Downsampler::firstColumn(std::int64_t tx) const
{
    return columnStarts_[static_cast<std::size_t>(tx)];
}

std::int64_t Downsampler::columnOf(std::int64_t x)
{
    if (x >= firstColumn(lastColumn_ + 1) && lastColumn_ + 1 < width_ &&
        x < firstColumn(lastColumn_ + 2)) {
        ++lastColumn_;
    } else if (x < firstColumn(lastColumn_) || x >= firstColumn(lastColumn_ + 1)) {
        // The largest tx whose first column is x or less.
        lastColumn_ = ((x + 1) * width_ - 1) / pictureWidth_;
    }
    return lastColumn_;
}

std::int64_t Downsampler::firstRow(std::int64_t ty) const
{
    return ty * pictureHeight_ / height_;
}

std::int64_t Downsampler::rowOf(std::int64_t y)
{
    if (y != lastY_) {
        lastY_ = y;
        lastRow_ = ((y + 1) * height_ - 1) / pictureHeight_;
    }
    return lastRow_;
}

template <typename Add>
void Downsampler::forEachBox(std::int64_t y, std::int64_t x, std::size_t count, Add add)
{
    assert(y >= 0 && y < pictureHeight_ && x >= 0 &&
           x + static_cast<std::int64_t>(count) <= pictureWidth_);
    Box *row = boxes_.data() + rowOf(y) * width_;
    std::int64_t tx = columnOf(x);
    std::size_t at = 0;
    while (at < count) {
        const auto take = static_cast<std::size_t>(
            std::min<std::int64_t>(firstColumn(tx + 1) - x, static_cast<std::int64_t>(count - at)));
        add(row[tx], at, take);
        row[tx].count += take;
        at += take;
        x += static_cast<std::int64_t>(take);
        lastColumn_ = tx;
        ++tx;
    }
}

void Downsampler::addPixels(std::int64_t y, std::int64_t x, std::span<const std::uint32_t> pixels)
{
    // The pixels that fall into one box are summed in registers first.
    forEachBox(y, x, pixels.size(), [pixels](Box &box, std::size_t first, std::size_t count) {
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
        for (std::size_t i = first; i < first + count; ++i) {
            red += pixelRed(pixels[i]);
            green += pixelGreen(pixels[i]);
            blue += pixelBlue(pixels[i]);
        }
        box.red += red;
        box.green += green;
        box.blue += blue;
    });
}

void Downsampler::addRun(std::int64_t y, std::int64_t x, std::size_t count, std::uint32_t pixel)
{
    forEachBox(y, x, count, [pixel](Box &box, std::size_t, std::size_t inBox) {
        box.red += inBox * pixelRed(pixel);
        box.green += inBox * pixelGreen(pixel);
        box.blue += inBox * pixelBlue(pixel);
    });
}

std::vector<std::uint32_t> Downsampler::pixels() const
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(boxes_.size());
    for (int ty = 0; ty < height_; ++ty) {
        const std::int64_t rows = firstRow(ty + 1) - firstRow(ty);
        for (int tx = 0; tx < width_; ++tx) {
            const Box &box =
                boxes_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(tx)];
            const auto area =
                static_cast<std::uint64_t>(rows * (firstColumn(tx + 1) - firstColumn(tx)));
            const std::uint64_t missing = area - box.count;
            pixels.push_back(kOpaquePixel |
                             averageOf(box.red, missing, pixelRed(background_), area) << 16 |
                             averageOf(box.green, missing, pixelGreen(background_), area) << 8 |
                             averageOf(box.blue, missing, pixelBlue(background_), area));
        }
    }
    return pixels;
}
