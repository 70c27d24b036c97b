#include "picture/RleDecoder.h"

#include "picture/ByteSource.h"
#include "picture/Downsampler.h"
#include "picture/PictureErrors.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace {

// The escape codes that follow a zero count (BITMAPINFOHEADER, "Bitmap Compression").
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// A run holds at most 255 pixels, and an absolute one at most 256 bytes with its padding.
constexpr std::size_t kMaxRun = 255;
// The stream is read in chunks of this size: few reads for a long stream, little memory.
constexpr std::size_t kChunkBytes = 64 * 1024;

// The stream's bytes, read from the source a chunk at a time. What one code needs is always
// contiguous: a short remainder moves to the front before the next chunk is read behind it.
class ChunkedInput
{
public:
    explicit ChunkedInput(ByteSource &source) : source_(source), buffer_(kChunkBytes) {}

    // The next count bytes, count no more than a chunk. Throws the read error when the source
    // ends first.
    const std::uint8_t *take(std::size_t count)
    {
        if (end_ - pos_ < count) {
            refill(count);
        }
        const std::uint8_t *bytes = buffer_.data() + pos_;
        pos_ += count;
        return bytes;
    }

private:
    void refill(std::size_t count)
    {
        const std::size_t left = end_ - pos_;
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
        const std::size_t more = static_cast<std::size_t>(
            std::min<std::uint64_t>(kChunkBytes - left, source_.remaining()));
        if (left + more < count) {
            throw readError();
        }
        const std::span<std::uint8_t> piece(buffer_.data() + left, more);
        source_.read({&piece, 1});
        pos_ = 0;
        end_ = left + more;
    }

    ByteSource &source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// Paints runs into a whole picture's pixels, stored top-down.
class PicturePainter
{
public:
    PicturePainter(std::uint32_t *pixels, std::int64_t width) : pixels_(pixels), width_(width) {}

    void pixels(std::int64_t y, std::int64_t x, std::span<const std::uint32_t> run) const
    {
        std::copy(run.begin(), run.end(), at(y, x));
    }
    void run(std::int64_t y, std::int64_t x, std::size_t count, std::uint32_t pixel) const
    {
        std::fill_n(at(y, x), count, pixel);
    }

private:
    std::uint32_t *at(std::int64_t y, std::int64_t x) const
    {
        return pixels_ + static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(width_) +
               static_cast<std::uint64_t>(x);
    }

    std::uint32_t *pixels_;
    std::int64_t width_;
};

// Paints runs into a thumbnail.
class ThumbnailPainter
{
public:
    explicit ThumbnailPainter(Downsampler &thumbnail) : thumbnail_(thumbnail) {}

    void pixels(std::int64_t y, std::int64_t x, std::span<const std::uint32_t> run) const
    {
        thumbnail_.addPixels(y, x, run);
    }
    void run(std::int64_t y, std::int64_t x, std::size_t count, std::uint32_t pixel) const
    {
        thumbnail_.addRun(y, x, count, pixel);
    }

private:
    Downsampler &thumbnail_;
};

// Paints nothing: for the walk that only checks the stream.
class NoPainter
{
public:
    void pixels(std::int64_t, std::int64_t, std::span<const std::uint32_t>) const {}
    void run(std::int64_t, std::int64_t, std::size_t, std::uint32_t) const {}
};

} // namespace

RleDecoder::RleDecoder(PixelFormat format, int width, int height, const IndexTable &table)
    : fourBit_(format == PixelFormat::Rle4), width_(width), height_(height), table_(table)
{}

void RleDecoder::check(ByteSource &source) const
{
    walk(source, NoPainter());
}

void RleDecoder::decode(ByteSource &source, std::uint32_t *pixels) const
{
    walk(source, PicturePainter(pixels, width_));
}

void RleDecoder::decode(ByteSource &source, Downsampler &thumbnail) const
{
    walk(source, ThumbnailPainter(thumbnail));
}

// The stream starts at the bottom row and works upwards, so the walk counts its rows from the
// bottom; the painter is given rows counted from the top, as the picture stores them.
// paint.pixels(y, x, pixels) receives the pixels of each run inside the picture, in row y from
// column x on; paint.run(y, x, count, pixel) a run of one colour, which is most of what run-length
// data holds, so that it need not be spelt out pixel by pixel. Positions are 64-bit, so no number
// of deltas can make them wrap. Only what the stream paints costs time: a delta or an early end
// moves on at once, however many pixels it passes over.
template <typename Paint>
void RleDecoder::walk(ByteSource &source, Paint paint) const
{
    ChunkedInput input(source);
    std::int64_t x = 0;
    std::int64_t row = 0;
    std::array<std::uint32_t, kMaxRun> run{};
    // index(i) gives the run's i-th index; only the pixels left of the right edge are painted.
    const auto paintRun = [&](std::int64_t count, auto index) {
        if (row < height_ && x < width_) {
            const auto inside = static_cast<std::size_t>(std::min(count, width_ - x));
            for (std::size_t i = 0; i < inside; ++i) {
                run[i] = table_[index(i)];
            }
            paint.pixels(height_ - 1 - row, x, std::span(run.data(), inside));
        }
        x += count;
    };
    const auto paintUniformRun = [&](std::int64_t count, unsigned index) {
        if (row < height_ && x < width_) {
            paint.run(height_ - 1 - row, x, static_cast<std::size_t>(std::min(count, width_ - x)),
                      table_[index]);
        }
        x += count;
    };

    for (;;) {
        const std::uint8_t *code = input.take(2);
        const std::uint8_t count = code[0];
        const std::uint8_t second = code[1];
        if (count > 0) {
            // Encoded mode: count pixels of one index, or for 4 bits of two alternating ones,
            // the high nibble first.
            if (!fourBit_ || second >> 4 == (second & 0x0fu)) {
                paintUniformRun(count, fourBit_ ? second & 0x0fu : second);
                continue;
            }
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
        case kDelta: {
            const std::uint8_t *offset = input.take(2);
            x += offset[0];
            row += offset[1];
            break;
        }
        default: {
            // Absolute mode: second indices follow as they are, padded to a 16-bit boundary.
            const std::size_t bytes = fourBit_ ? (second + 1u) / 2u : second;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            const std::uint8_t *indices = input.take(padded);
            paintRun(second, [&](std::size_t i) -> unsigned {
                if (!fourBit_) {
                    return indices[i];
                }
                const unsigned byte = indices[i / 2];
                return i % 2 == 0 ? byte >> 4 : byte & 0x0fu;
            });
            break;
        }
        }
    }
}
