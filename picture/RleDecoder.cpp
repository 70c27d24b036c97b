#include "picture/RleDecoder.h"

#include "picture/PictureErrors.h"

#include <algorithm>
#include <cstddef>

namespace {

// The escape codes that follow a zero count (BITMAPINFOHEADER, "Bitmap Compression").
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

} // namespace

RleDecoder::RleDecoder(PixelFormat format, int width, int height)
    : fourBit_(format == PixelFormat::Rle4), width_(width), height_(height)
{}

void RleDecoder::check(std::span<const std::uint8_t> data) const
{
    walk(data, [](std::size_t, unsigned) {});
}

void RleDecoder::decode(std::span<const std::uint8_t> data, const IndexTable &table,
                        std::uint32_t *pixels) const
{
    walk(data, [&](std::size_t offset, unsigned index) { pixels[offset] = table[index]; });
}

// paint(offset, index) is called for every pixel inside the picture, offset counting from the
// top-left. Rows are counted from the bottom, where the stream starts. Positions are 64-bit, so
// no number of deltas can make them wrap.
template <typename Paint>
void RleDecoder::walk(std::span<const std::uint8_t> data, Paint paint) const
{
    std::size_t pos = 0;
    std::int64_t x = 0;
    std::int64_t row = 0;
    const auto need = [&](std::size_t count) {
        if (data.size() - pos < count) {
            throw readError();
        }
    };
    // index(i) gives the run's i-th index; only the pixels left of the right edge are painted.
    const auto paintRun = [&](std::int64_t count, auto index) {
        if (row < height_ && x < width_) {
            const std::int64_t inside = std::min(count, width_ - x);
            const auto rowStart = static_cast<std::size_t>((height_ - 1 - row) * width_ + x);
            for (std::int64_t i = 0; i < inside; ++i) {
                paint(rowStart + static_cast<std::size_t>(i), index(static_cast<std::size_t>(i)));
            }
        }
        x += count;
    };

    for (;;) {
        need(2);
        const std::uint8_t count = data[pos];
        const std::uint8_t second = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // Encoded mode: count pixels of one index, or for 4 bits of two alternating ones,
            // the high nibble first.
            paintRun(count, [&](std::size_t i) -> unsigned {
                if (!fourBit_) {
                    return second;
                }
                return i % 2 == 0 ? second >> 4 : second & 0x0fu;
            });
            continue;
        }
        switch (second) {
        case kEndOfLine:
            x = 0;
            ++row;
            break;
        case kEndOfBitmap:
            return;
        case kDelta:
            need(2);
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
            break;
        default: {
            // Absolute mode: second indices follow as they are, padded to a 16-bit boundary.
            const std::size_t bytes = fourBit_ ? (second + 1u) / 2u : second;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            need(padded);
            const std::uint8_t *run = data.data() + pos;
            paintRun(second, [&](std::size_t i) -> unsigned {
                if (!fourBit_) {
                    return run[i];
                }
                const unsigned byte = run[i / 2];
                return i % 2 == 0 ? byte >> 4 : byte & 0x0fu;
            });
            pos += padded;
            break;
        }
        }
    }
}
