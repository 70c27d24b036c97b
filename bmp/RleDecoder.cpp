#include "bmp/RleDecoder.h"

#include "bmp/RunPainters.h"
#include "core/Pixel.h"
#include "storage/ChunkedInput.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace {

// The escape codes that follow a zero count (BITMAPINFOHEADER, "Bitmap Compression"; the same in
// IBM's OS/2 documentation of BCA_RLE24).
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// A run holds at most 255 pixels.
constexpr std::size_t kMaxRun = 255;
// An RLE24 pixel: blue, green and red bytes.
constexpr std::size_t kTripleSize = 3;

std::uint32_t pixelOfTriple(const std::uint8_t *bgr)
{
    return pixelFromRgb(bgr[2], bgr[1], bgr[0]);
}

} // namespace

RleDecoder::RleDecoder(const BmpHeader &header)
    : format_(header.format), width_(header.width), height_(header.height),
      table_(header.indexTable())
{}

// The stream starts at the bottom row and works upwards, so the walk counts its rows from the
// bottom; the painter is given rows counted from the top, as the picture stores them. Positions
// are 64-bit, so no number of deltas can make them wrap. Only what the stream paints costs time: a
// delta or an early end moves on at once, however many pixels it passes over.
template <typename Paint>
void RleDecoder::walk(ByteSource &source, Paint paint) const
{
    ChunkedInput input(source);
    std::int64_t x = 0;
    std::int64_t row = 0;
    std::array<std::uint32_t, kMaxRun> run{};
    // pixelAt(i) gives the run's i-th pixel; only the pixels left of the right edge are painted.
    const auto paintRun = [&](std::int64_t count, auto pixelAt) {
        if (row < height_ && x < width_) {
            const auto inside = static_cast<std::size_t>(std::min(count, width_ - x));
            for (std::size_t i = 0; i < inside; ++i) {
                run[i] = pixelAt(i);
            }
            paint.pixels(height_ - 1 - row, x, std::span(run.data(), inside));
        }
        x += count;
    };
    const auto paintUniformRun = [&](std::int64_t count, std::uint32_t pixel) {
        if (row < height_ && x < width_) {
            paint.run(height_ - 1 - row, x, static_cast<std::size_t>(std::min(count, width_ - x)),
                      pixel);
        }
        x += count;
    };

    for (;;) {
        const std::uint8_t count = *input.take(1);
        if (count > 0) {
            // Encoded mode: count pixels of one colour, or for 4 bits of two alternating indices,
            // the high nibble first.
            if (format_ == PixelFormat::Rle24) {
                paintUniformRun(count, pixelOfTriple(input.take(kTripleSize)));
                continue;
            }
            const std::uint8_t value = *input.take(1);
            if (format_ == PixelFormat::Rle8 || value >> 4 == (value & 0x0fu)) {
                paintUniformRun(count,
                                table_[format_ == PixelFormat::Rle8 ? value : value & 0x0fu]);
                continue;
            }
            paintRun(count, [&](std::size_t i) {
                return table_[i % 2 == 0 ? value >> 4 : value & 0x0fu];
            });
            continue;
        }
        const std::uint8_t escape = *input.take(1);
        switch (escape) {
        case kEndOfLine:
            x = 0;
            ++row;
            break;
        case kEndOfBitmap:
            return;
        case kDelta: {
            const std::uint8_t *offset = input.take(2);
            x += offset[0];
            row += offset[1];
            break;
        }
        default: {
            // Absolute mode: escape pixels follow as they are, padded to a 16-bit boundary.
            std::size_t bytes = escape;
            if (format_ == PixelFormat::Rle4) {
                bytes = (escape + 1u) / 2u;
            } else if (format_ == PixelFormat::Rle24) {
                bytes = escape * kTripleSize;
            }
            const std::uint8_t *data = input.take((bytes + 1) & ~std::size_t{1});
            paintRun(escape, [&](std::size_t i) {
                switch (format_) {
                case PixelFormat::Rle4:
                    return table_[i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 0x0fu];
                case PixelFormat::Rle24:
                    return pixelOfTriple(data + kTripleSize * i);
                default:
                    return table_[data[i]];
                }
            });
            break;
        }
        }
    }
}

template void RleDecoder::walk(ByteSource &, NoPainter) const;
template void RleDecoder::walk(ByteSource &, PicturePainter) const;
template void RleDecoder::walk(ByteSource &, ThumbnailPainter) const;
