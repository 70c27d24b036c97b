#include "picture/RowConverter.h"

#include "core/Pixel.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int kMaxTableBits = 16;
constexpr std::size_t kWordValues = std::size_t{1} << 16;
constexpr std::uint32_t kPlainMaskRed = 0x00ff0000;
constexpr std::uint32_t kPlainMaskGreen = 0x0000ff00;
constexpr std::uint32_t kPlainMaskBlue = 0x000000ff;

// A channel of n bits holding v becomes round(v * 255 / (2^n - 1)), so that full intensity stays
// 255 whatever the width of the channel.
std::uint32_t scaleChannel(std::uint64_t value, int bits)
{
    const std::uint64_t maximum = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint32_t>((value * 255 * 2 + maximum) / (2 * maximum));
}

#if defined(__x86_64__) || defined(__i386__)

bool hasByteShuffle()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

// Four pixels at a time: sixteen bytes are loaded from the start of group g (twelve of them its
// blue, green and red, the other four are dropped by the shuffle), spread to four words and made
// opaque. The load ends at byte 12g + 16, which the words already written, from byte 16g + 16 on,
// never reach; it stays within the row as long as the row holds four pixels or more.
__attribute__((target("ssse3"))) void widenRgb24Groups(const std::uint8_t *row,
                                                       std::uint32_t *pixels, std::size_t groups)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaquePixel));
    for (std::size_t g = groups; g-- > 0;) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 12 * g));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + 4 * g),
                         _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
    }
}

#else

bool hasByteShuffle()
{
    return false;
}

void widenRgb24Groups(const std::uint8_t *, std::uint32_t *, std::size_t) {}

#endif

std::uint32_t loadWord32(const std::uint8_t *bytes)
{
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
           (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
}

} // namespace

std::uint64_t RowConverter::strideOf(int width, int bitsPerPixel)
{
    // Rows are padded to whole 32-bit words (BITMAPINFOHEADER, "biSizeImage").
    const std::uint64_t bits =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel);
    return (bits + 31) / 32 * 4;
}

RowConverter::RowConverter(const BmpHeader &header)
    : format_(header.format), bitsPerPixel_(header.bitsPerPixel),
      width_(static_cast<std::size_t>(header.width))
{
    switch (format_) {
    case PixelFormat::Indexed:
        indexTable_ = header.indexTable();
        break;
    case PixelFormat::Bitfields16: {
        // 65536 entries cover every word, so a pixel costs one lookup whatever the masks.
        wordTable_.resize(kWordValues);
        const Channel red = channelFor(header.masks[0]);
        const Channel green = channelFor(header.masks[1]);
        const Channel blue = channelFor(header.masks[2]);
        for (std::uint32_t word = 0; word < kWordValues; ++word) {
            wordTable_[word] = kOpaquePixel | (red.value(word) << 16) | (green.value(word) << 8) |
                               blue.value(word);
        }
        break;
    }
    case PixelFormat::Bitfields32:
        plainRgb32_ = header.masks[0] == kPlainMaskRed && header.masks[1] == kPlainMaskGreen &&
                      header.masks[2] == kPlainMaskBlue;
        for (const std::uint32_t mask : header.masks) {
            channels_.push_back(channelFor(mask));
        }
        break;
    case PixelFormat::Rgb24:
    case PixelFormat::Rle8:
    case PixelFormat::Rle4:
        break;
    }
}

RowConverter::Channel RowConverter::channelFor(std::uint32_t mask)
{
    Channel channel;
    if (mask == 0) {
        return channel;
    }
    channel.shift = std::countr_zero(mask);
    channel.bits = std::popcount(mask);
    if (channel.bits <= kMaxTableBits) {
        channel.scaled.resize(std::size_t{1} << channel.bits);
        for (std::size_t value = 0; value < channel.scaled.size(); ++value) {
            channel.scaled[value] = static_cast<std::uint8_t>(scaleChannel(value, channel.bits));
        }
    }
    return channel;
}

std::uint32_t RowConverter::Channel::value(std::uint32_t word) const
{
    if (bits == 0) {
        return 0;
    }
    const std::uint64_t field = (std::uint64_t{word} >> shift) & ((std::uint64_t{1} << bits) - 1);
    return scaled.empty() ? scaleChannel(field, bits) : scaled[static_cast<std::size_t>(field)];
}

void RowConverter::convertInPlace(std::uint32_t *pixels) const
{
    // Reading and writing the same memory through a byte pointer and a pixel pointer is allowed:
    // bytes may alias anything.
    const auto *row = reinterpret_cast<const std::uint8_t *>(pixels);
    switch (format_) {
    case PixelFormat::Indexed:
        convertIndexed(row, pixels);
        break;
    case PixelFormat::Rgb24:
        convertRgb24(row, pixels);
        break;
    case PixelFormat::Bitfields16:
        convertBitfields16(row, pixels);
        break;
    case PixelFormat::Bitfields32:
        convertBitfields32(row, pixels);
        break;
    case PixelFormat::Rle8:
    case PixelFormat::Rle4:
        break;
    }
}

// Each loop below runs from the right end of the row back to its start; see the class comment.

void RowConverter::convertIndexed(const std::uint8_t *row, std::uint32_t *pixels) const
{
    if (bitsPerPixel_ == 8) {
        for (std::size_t x = width_; x-- > 0;) {
            pixels[x] = indexTable_[row[x]];
        }
        return;
    }
    // Smaller indices are packed from the most significant bits of each byte down.
    const auto bits = static_cast<unsigned>(bitsPerPixel_);
    const unsigned perByte = 8 / bits;
    const unsigned indexMask = (1u << bits) - 1;
    for (std::size_t x = width_; x-- > 0;) {
        const unsigned byte = row[x / perByte];
        const auto slot = static_cast<unsigned>(x % perByte);
        pixels[x] = indexTable_[(byte >> (8 - bits * (slot + 1))) & indexMask];
    }
}

void RowConverter::convertRgb24(const std::uint8_t *row, std::uint32_t *pixels) const
{
    // Whole groups of four pixels from the start of the row are left to the vector path where
    // the processor has one; the pixels after them are done here first.
    const std::size_t groups = width_ >= 4 && hasByteShuffle() ? width_ / 4 : 0;
    std::size_t x = width_;
    // The last pixel is read byte by byte, as the row may end with it. For the others, four bytes
    // read at once on a little-endian machine already form 0x??RRGGBB, and the fourth byte, the
    // next pixel's blue, is replaced by the opaque alpha.
    if (x > 4 * groups) {
        --x;
        const std::uint8_t *bgr = row + 3 * x;
        pixels[x] =
            kOpaquePixel | (std::uint32_t{bgr[2]} << 16) | (std::uint32_t{bgr[1]} << 8) | bgr[0];
    }
    if constexpr (std::endian::native == std::endian::little) {
        while (x-- > 4 * groups) {
            std::uint32_t word;
            std::memcpy(&word, row + 3 * x, sizeof word);
            pixels[x] = word | kOpaquePixel;
        }
    } else {
        while (x-- > 4 * groups) {
            const std::uint8_t *bgr = row + 3 * x;
            pixels[x] = kOpaquePixel | (std::uint32_t{bgr[2]} << 16) |
                        (std::uint32_t{bgr[1]} << 8) | bgr[0];
        }
    }
    widenRgb24Groups(row, pixels, groups);
}

void RowConverter::convertBitfields16(const std::uint8_t *row, std::uint32_t *pixels) const
{
    for (std::size_t x = width_; x-- > 0;) {
        const unsigned word = row[2 * x] | (unsigned{row[2 * x + 1]} << 8);
        pixels[x] = wordTable_[word];
    }
}

void RowConverter::convertBitfields32(const std::uint8_t *row, std::uint32_t *pixels) const
{
    if (plainRgb32_) {
        // The usual layout is already 0x??RRGGBB; only the top byte needs replacing.
        for (std::size_t x = width_; x-- > 0;) {
            pixels[x] = loadWord32(row + 4 * x) | kOpaquePixel;
        }
        return;
    }
    for (std::size_t x = width_; x-- > 0;) {
        const std::uint32_t word = loadWord32(row + 4 * x);
        pixels[x] = kOpaquePixel | (channels_[0].value(word) << 16) |
                    (channels_[1].value(word) << 8) | channels_[2].value(word);
    }
}
