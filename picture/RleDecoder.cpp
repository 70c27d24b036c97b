#include "picture/RleDecoder.h"

#include "picture/ByteSource.h"
#include "picture/Downsampler.h"
#include "picture/PictureErrors.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <type_traits>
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

} // namespace

RleDecoder::RleDecoder(PixelFormat format, int width, int height, const IndexTable &table)
    : fourBit_(format == PixelFormat::Rle4), width_(width), height_(height), table_(table)
{}

void RleDecoder::check(ByteSource &source) const
{
    walk(source, nullptr);
}

void RleDecoder::decode(ByteSource &source, std::uint32_t *pixels) const
{
    const auto width = static_cast<std::uint64_t>(width_);
    walk(source, [pixels, width](std::int64_t y, std::int64_t x,
                                 std::span<const std::uint32_t> run) {
        std::copy(run.begin(), run.end(),
                  pixels + static_cast<std::uint64_t>(y) * width + static_cast<std::uint64_t>(x));
    });
}

void RleDecoder::decode(ByteSource &source, Downsampler &thumbnail) const
{
    walk(source, [&thumbnail](std::int64_t y, std::int64_t x, std::span<const std::uint32_t> run) {
        thumbnail.addPixels(y, x, run);
    });
}

// paint(y, x, pixels) receives the pixels of each run inside the picture: row y counted from the
// top, from column x on; a null paint walks without painting. Rows are counted from the bottom,
// where the stream starts. Positions are 64-bit, so no number of deltas can make them wrap. Only
// what the stream paints costs time: a delta or an early end moves on at once, however many pixels
// it passes over.
template <typename Paint>
void RleDecoder::walk(ByteSource &source, Paint paint) const
{
    constexpr bool painting = !std::is_same_v<Paint, std::nullptr_t>;
    ChunkedInput input(source);
    std::int64_t x = 0;
    std::int64_t row = 0;
    std::array<std::uint32_t, kMaxRun> run{};
    // index(i) gives the run's i-th index; only the pixels left of the right edge are painted.
    const auto paintRun = [&](std::int64_t count, auto index) {
        if constexpr (painting) {
            if (row < height_ && x < width_) {
                const auto inside = static_cast<std::size_t>(std::min(count, width_ - x));
                for (std::size_t i = 0; i < inside; ++i) {
                    run[i] = table_[index(i)];
                }
                paint(height_ - 1 - row, x, std::span(run.data(), inside));
            }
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
