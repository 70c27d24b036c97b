#include "video/GifPalette.h"

#include "picture/PictureErrors.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kCellBits = 5;
constexpr int kCellCount = 1 << (3 * kCellBits);
// At most this many colours keep an entry of their own, and only a colour that makes at least
// 1/kChangeShare of the changes is taken for one.
constexpr std::size_t kMostExact = 32;
constexpr std::uint64_t kChangeShare = 200;
// Colours of the changes counted exactly; the few the bleed and the cuts paint come first.
constexpr std::size_t kMostChangeColours = 4096;
constexpr int kNearestBits = 6;
constexpr std::uint16_t kUnknown = 0xffff;
// Ordered dithering moves a colour by up to half this many levels each way before it finds its
// entry: about the distance between neighbouring entries of a photo's palette.
constexpr int kDitherSpread = 12;
// Bayer's 8 x 8 threshold matrix.
constexpr std::array<std::array<std::uint8_t, 8>, 8> kBayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

int cellOf(Pixel pixel)
{
    constexpr int drop = 8 - kCellBits;
    return (pixelRed(pixel) >> drop) << (2 * kCellBits) | (pixelGreen(pixel) >> drop) << kCellBits |
           (pixelBlue(pixel) >> drop);
}

int channelOfCell(int cell, int channel)
{
    return (cell >> (kCellBits * (2 - channel))) & ((1 << kCellBits) - 1);
}

// How far apart two colours look: green counts most, blue least.
int distance(int red, int green, int blue, Pixel entry)
{
    const int dr = red - pixelRed(entry);
    const int dg = green - pixelGreen(entry);
    const int db = blue - pixelBlue(entry);
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

std::size_t hashOf(Pixel pixel)
{
    return static_cast<std::size_t>((pixel * 2654435761u) >> 8);
}

// A box of median cut: cells of the colour cube, first to last of the order they were last
// sorted in.
struct Box
{
    std::size_t first = 0;
    std::size_t last = 0;
    std::uint64_t count = 0;
    int longest = 0; // the channel along which it is longest
    int span = 0;    // and how long it is there
};

} // namespace

GifPalette::Census::Census(std::span<const Pixel> exact)
    : cells_(withMemoryMessage([] { return std::vector<Cell>(kCellCount); }))
{
    for (const Pixel pixel : exact) {
        // The palette has room for so many colours of their own, whatever the caller asks.
        if (exact_.size() == kMostExact) {
            break;
        }
        if (std::find(exact_.begin(), exact_.end(), pixel | kOpaquePixel) == exact_.end()) {
            exact_.push_back(pixel | kOpaquePixel);
        }
    }
    for (const Pixel pixel : exact_) {
        noteDistinct(pixel);
    }
}

void GifPalette::Census::countInCell(Pixel pixel)
{
    Cell &cell = cells_[static_cast<std::size_t>(cellOf(pixel))];
    ++cell.count;
    cell.red += pixelRed(pixel);
    cell.green += pixelGreen(pixel);
    cell.blue += pixelBlue(pixel);
}

void GifPalette::Census::noteDistinct(Pixel pixel)
{
    if (manyColours_ || (anyDistinct_ && pixel == lastDistinct_)) {
        return;
    }
    lastDistinct_ = pixel;
    anyDistinct_ = true;
    if (std::find(distinct_.begin(), distinct_.end(), pixel) != distinct_.end()) {
        return;
    }
    if (distinct_.size() == kSize) {
        manyColours_ = true;
        distinct_ = {};
        return;
    }
    distinct_.push_back(pixel);
}

void GifPalette::Census::countPicture(const Pixel *pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel pixel = pixels[i] | kOpaquePixel;
        countInCell(pixel);
        noteDistinct(pixel);
    }
}

void GifPalette::Census::countChange(Pixel pixel)
{
    pixel |= kOpaquePixel;
    countInCell(pixel);
    noteDistinct(pixel);
    ++changeCount_;
    const auto counted = changes_.find(pixel);
    if (counted != changes_.end()) {
        ++counted->second;
    } else if (changes_.size() < kMostChangeColours) {
        withMemoryMessage([&] { changes_.emplace(pixel, 1); });
    }
}

GifPalette::GifPalette(const Census &census)
{
    std::vector<Pixel> exact;
    if (!census.manyColours_) {
        // Few enough colours for all of them.
        exact = census.distinct_;
        std::sort(exact.begin(), exact.end());
    } else {
        exact = census.exact_;
        std::vector<std::pair<Pixel, std::uint64_t>> painted(census.changes_.begin(),
                                                             census.changes_.end());
        // Most painted first; the order of equals fixed, so that the palette is the same each
        // time.
        std::sort(painted.begin(), painted.end(), [](const auto &a, const auto &b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        for (const auto &[colour, count] : painted) {
            if (exact.size() >= kMostExact || count * kChangeShare < census.changeCount_) {
                break;
            }
            if (std::find(exact.begin(), exact.end(), colour) == exact.end()) {
                exact.push_back(colour);
            }
        }
    }
    exactCount_ = static_cast<int>(exact.size());
    std::copy(exact.begin(), exact.end(), colours_.begin());
    int used = exactCount_;

    if (census.manyColours_) {
        // Median cut: the box of the most pixels, among those still longer than one cell, is
        // cut at its median along its longest side, until the palette is full.
        std::vector<int> cells;
        for (int cell = 0; cell < kCellCount; ++cell) {
            if (census.cells_[static_cast<std::size_t>(cell)].count > 0) {
                cells.push_back(cell);
            }
        }
        const auto measure = [&](Box &box) {
            box.count = 0;
            std::array<int, 3> low{kCellCount, kCellCount, kCellCount};
            std::array<int, 3> high{-1, -1, -1};
            for (std::size_t i = box.first; i < box.last; ++i) {
                const int cell = cells[i];
                box.count += census.cells_[static_cast<std::size_t>(cell)].count;
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    const int level = channelOfCell(cell, static_cast<int>(channel));
                    low[channel] = std::min(low[channel], level);
                    high[channel] = std::max(high[channel], level);
                }
            }
            box.span = -1;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                // Green looks the most different over the same distance, blue the least.
                const int weight = channel == 1 ? 4 : channel == 0 ? 3 : 2;
                if ((high[channel] - low[channel]) * weight > box.span) {
                    box.span = (high[channel] - low[channel]) * weight;
                    box.longest = static_cast<int>(channel);
                }
            }
        };
        std::vector<Box> boxes;
        if (!cells.empty()) {
            boxes.push_back(Box{0, cells.size()});
            measure(boxes.back());
        }
        const auto wanted = static_cast<std::size_t>(kSize - exactCount_);
        while (boxes.size() < wanted) {
            auto widest = boxes.end();
            for (auto box = boxes.begin(); box != boxes.end(); ++box) {
                if (box->last - box->first > 1 &&
                    (widest == boxes.end() ||
                     box->count * static_cast<std::uint64_t>(box->span) >
                         widest->count * static_cast<std::uint64_t>(widest->span))) {
                    widest = box;
                }
            }
            if (widest == boxes.end()) {
                break;
            }
            Box &box = *widest;
            const int channel = box.longest;
            const auto first = cells.begin() + static_cast<std::ptrdiff_t>(box.first);
            const auto last = cells.begin() + static_cast<std::ptrdiff_t>(box.last);
            std::sort(first, last, [&](int a, int b) {
                return channelOfCell(a, channel) < channelOfCell(b, channel);
            });
            // The cut falls where half the box's pixels lie on each side, and leaves a cell
            // on each side.
            std::uint64_t below = 0;
            std::size_t cut = box.first + 1;
            for (std::size_t i = box.first; i + 1 < box.last; ++i) {
                below += census.cells_[static_cast<std::size_t>(cells[i])].count;
                cut = i + 1;
                if (below * 2 >= box.count) {
                    break;
                }
            }
            Box upper{cut, box.last};
            box.last = cut;
            measure(box);
            measure(upper);
            boxes.push_back(upper);
        }
        for (const Box &box : boxes) {
            std::uint64_t count = 0;
            std::uint64_t red = 0;
            std::uint64_t green = 0;
            std::uint64_t blue = 0;
            for (std::size_t i = box.first; i < box.last; ++i) {
                const Census::Cell &cell = census.cells_[static_cast<std::size_t>(cells[i])];
                count += cell.count;
                red += cell.red;
                green += cell.green;
                blue += cell.blue;
            }
            const auto mean = [count](std::uint64_t sum) {
                return static_cast<std::uint8_t>((sum + count / 2) / count);
            };
            colours_[static_cast<std::size_t>(used++)] =
                pixelFromRgb(mean(red), mean(green), mean(blue));
        }
    }
    if (used == 0) {
        colours_.fill(kWhitePixel);
    } else {
        std::fill(colours_.begin() + used, colours_.end(),
                  colours_[static_cast<std::size_t>(used - 1)]);
    }

    exactSlots_.resize(4 * kSize);
    for (int entry = 0; entry < exactCount_; ++entry) {
        const Pixel colour = colours_[static_cast<std::size_t>(entry)];
        std::size_t slot = hashOf(colour) % exactSlots_.size();
        while (exactSlots_[slot].entry >= 0) {
            slot = (slot + 1) % exactSlots_.size();
        }
        exactSlots_[slot] = ExactSlot{colour, entry};
    }
    nearest_ = withMemoryMessage(
        [] { return std::vector<std::uint16_t>(std::size_t{1} << (3 * kNearestBits), kUnknown); });
}

int GifPalette::exactIndexOf(Pixel pixel) const
{
    std::size_t slot = hashOf(pixel) % exactSlots_.size();
    while (exactSlots_[slot].entry >= 0) {
        if (exactSlots_[slot].colour == pixel) {
            return exactSlots_[slot].entry;
        }
        slot = (slot + 1) % exactSlots_.size();
    }
    return -1;
}

std::uint8_t GifPalette::nearest(Pixel pixel)
{
    constexpr int drop = 8 - kNearestBits;
    const std::size_t key = static_cast<std::size_t>(pixelRed(pixel) >> drop)
                                << (2 * kNearestBits) |
                            static_cast<std::size_t>(pixelGreen(pixel) >> drop) << kNearestBits |
                            static_cast<std::size_t>(pixelBlue(pixel) >> drop);
    std::uint16_t &found = nearest_[key];
    if (found == kUnknown) {
        // The middle of the colours that share the key.
        constexpr int middle = 1 << (drop - 1);
        const int red = (pixelRed(pixel) >> drop << drop) + middle;
        const int green = (pixelGreen(pixel) >> drop << drop) + middle;
        const int blue = (pixelBlue(pixel) >> drop << drop) + middle;
        int best = 0;
        int bestDistance = distance(red, green, blue, colours_[0]);
        for (int entry = 1; entry < kSize; ++entry) {
            const int d = distance(red, green, blue, colours_[static_cast<std::size_t>(entry)]);
            if (d < bestDistance) {
                best = entry;
                bestDistance = d;
            }
        }
        found = static_cast<std::uint16_t>(best);
    }
    return static_cast<std::uint8_t>(found);
}

void GifPalette::map(const Pixel *pixels, int x, int y, int count, std::uint8_t *indices)
{
    const std::array<std::uint8_t, 8> &thresholds = kBayer[static_cast<std::size_t>(y & 7)];
    for (int i = 0; i < count; ++i) {
        const Pixel pixel = pixels[i] | kOpaquePixel;
        const int exact = exactIndexOf(pixel);
        if (exact >= 0) {
            indices[i] = static_cast<std::uint8_t>(exact);
            continue;
        }
        // The threshold, from -0.5 to 0.5 of the spread.
        const int move =
            (thresholds[static_cast<std::size_t>((x + i) & 7)] * 2 - 63) * kDitherSpread / 128;
        const auto moved = [move](std::uint8_t channel) {
            return static_cast<std::uint8_t>(std::clamp(channel + move, 0, 255));
        };
        indices[i] = nearest(pixelFromRgb(moved(pixelRed(pixel)), moved(pixelGreen(pixel)),
                                          moved(pixelBlue(pixel))));
    }
}
