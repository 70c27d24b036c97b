#include "bmp/RowConverter.h"

#include "core/AlphaOnWhite.h"
#include "core/Pixel.h"
#include "core/VectorLevel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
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
constexpr std::uint32_t kPlainMaskAlpha = 0xff000000;
constexpr std::size_t kAlpha = 3;

// 64-bit pixels hold blue, green, red and alpha as signed 16-bit fixed point numbers with 13
// fraction bits, 1.0 being 8192 (the Windows Imaging Component's 64bppBGRA "fixed point"
// formats); colour is in linear light and alpha is not premultiplied.
constexpr std::size_t kWideBytes = 8;
constexpr int kWideOne = 8192;

// A channel of n bits holding v becomes round(v * 255 / (2^n - 1)), so that full intensity stays
// 255 whatever the width of the channel.
std::uint32_t scaleChannel(std::uint64_t value, int bits)
{
    const std::uint64_t maximum = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint32_t>((value * 255 * 2 + maximum) / (2 * maximum));
}

// The sRGB value (IEC 61966-2-1) of every linear value v / 8192 from 0 to 1, as the 8-bit
// round(255 * f(v / 8192)) with f(x) = 12.92 x up to x = 0.0031308 and 1.055 x^(1 / 2.4) - 0.055
// beyond, worked out in double precision and rounded half up (no value comes within 0.00003 of a
// half, so the rounding is the same whatever the precision).
const std::array<std::uint8_t, kWideOne + 1> &linearToSrgbTable()
{
    static const std::array<std::uint8_t, kWideOne + 1> table = [] {
        std::array<std::uint8_t, kWideOne + 1> values{};
        for (int v = 0; v <= kWideOne; ++v) {
            const double linear = static_cast<double>(v) / kWideOne;
            const double encoded =
                linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
            values[static_cast<std::size_t>(v)] =
                static_cast<std::uint8_t>(std::floor(255 * encoded + 0.5));
        }
        return values;
    }();
    return table;
}

std::int32_t wideValue(const std::uint8_t *bytes)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

// A colour channel of a 64-bit pixel, clamped to 0..1 and encoded as sRGB.
std::uint32_t wideChannel(const std::uint8_t *bytes)
{
    return linearToSrgbTable()[static_cast<std::size_t>(std::clamp(wideValue(bytes), 0, kWideOne))];
}

// The alpha of a 64-bit pixel, which is linear as it is: clamped to 0..1 and scaled to 8 bits,
// round(255 * v / 8192) with halves rounded up, exactly in integers.
std::uint32_t wideAlpha(const std::uint8_t *bytes)
{
    const auto value = static_cast<std::uint32_t>(std::clamp(wideValue(bytes), 0, kWideOne));
    return (value * 255 + kWideOne / 2) / kWideOne;
}

bool hasByteShuffle()
{
    return vectorLevelAllowed(VectorLevel::Ssse3);
}

#if defined(__x86_64__) || defined(__i386__)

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
        hasAlpha_ = header.masks[kAlpha] != 0;
        alphaMask_ = header.masks[kAlpha];
        wordTable_.resize(kWordValues);
        const Channel red = channelFor(header.masks[0]);
        const Channel green = channelFor(header.masks[1]);
        const Channel blue = channelFor(header.masks[2]);
        const Channel alpha = channelFor(header.masks[kAlpha]);
        if (hasAlpha_) {
            wordOnWhiteTable_.resize(kWordValues);
        }
        for (std::uint32_t word = 0; word < kWordValues; ++word) {
            wordTable_[word] = kOpaquePixel | (red.value(word) << 16) | (green.value(word) << 8) |
                               blue.value(word);
            if (hasAlpha_) {
                wordOnWhiteTable_[word] = onWhite(wordTable_[word], alpha.value(word));
            }
        }
        break;
    }
    case PixelFormat::Bitfields32:
        hasAlpha_ = header.masks[kAlpha] != 0;
        alphaMask_ = header.masks[kAlpha];
        plainRgb32_ = header.masks[0] == kPlainMaskRed && header.masks[1] == kPlainMaskGreen &&
                      header.masks[2] == kPlainMaskBlue &&
                      (!hasAlpha_ || header.masks[kAlpha] == kPlainMaskAlpha);
        for (const std::uint32_t mask : header.masks) {
            channels_.push_back(channelFor(mask));
        }
        break;
    case PixelFormat::Rgb64:
        hasAlpha_ = true;
        linearToSrgbTable();
        break;
    case PixelFormat::Rgb24:
    case PixelFormat::Rle8:
    case PixelFormat::Rle4:
    case PixelFormat::Rle24:
    case PixelFormat::Huffman1D:
    case PixelFormat::EmbeddedPng:
    case PixelFormat::EmbeddedJpeg:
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

bool RowConverter::anyAlpha(const std::uint8_t *stored) const
{
    std::uint32_t found = 0;
    switch (format_) {
    case PixelFormat::Bitfields16:
        // Any bit of the field set is a scaled alpha above 0. The words are or-ed together
        // first, which the compiler turns into a few vector instructions.
        for (std::size_t x = 0; x < width_; ++x) {
            found |= stored[2 * x] | unsigned{stored[2 * x + 1]} << 8;
        }
        found &= alphaMask_;
        break;
    case PixelFormat::Bitfields32:
        for (std::size_t x = 0; x < width_; ++x) {
            std::uint32_t word;
            std::memcpy(&word, stored + 4 * x, sizeof word);
            found |= word;
        }
        {
            // The or-ed bytes in the file's order.
            std::array<std::uint8_t, sizeof found> bytes{};
            std::memcpy(bytes.data(), &found, sizeof found);
            found = loadWord32(bytes.data()) & alphaMask_;
        }
        break;
    case PixelFormat::Rgb64:
        for (std::size_t x = 0; x < width_; ++x) {
            found |= wideAlpha(stored + kWideBytes * x + 6);
        }
        break;
    default:
        break;
    }
    return found != 0;
}

void RowConverter::convertInPlace(std::uint32_t *pixels, AlphaUse alpha) const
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
        convertBitfields16(row, pixels, alpha);
        break;
    case PixelFormat::Bitfields32:
        convertBitfields32(row, pixels, alpha);
        break;
    default:
        break;
    }
}

void RowConverter::convert(const std::uint8_t *stored, std::uint32_t *pixels, AlphaUse alpha) const
{
    if (format_ == PixelFormat::Rgb64) {
        convertRgb64(stored, pixels, alpha);
    }
}

// Where pixels are wider than what is stored, the loops below run from the right end of the row
// back to its start; see the class comment.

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

void RowConverter::convertBitfields16(const std::uint8_t *row, std::uint32_t *pixels,
                                      AlphaUse alpha) const
{
    const std::uint32_t *table =
        alpha == AlphaUse::OnWhite ? wordOnWhiteTable_.data() : wordTable_.data();
    for (std::size_t x = width_; x-- > 0;) {
        const unsigned word = row[2 * x] | (unsigned{row[2 * x + 1]} << 8);
        pixels[x] = table[word];
    }
}

void RowConverter::convertBitfields32(const std::uint8_t *row, std::uint32_t *pixels,
                                      AlphaUse alpha) const
{
    // Pixels and stored words are the same size, so the loops may run from the start.
    if (plainRgb32_ && alpha == AlphaUse::OnWhite) {
        layOnWhite(row, pixels, width_);
        return;
    }
    if (plainRgb32_) {
        // The usual layout is already 0x??RRGGBB; only the top byte needs replacing.
        for (std::size_t x = 0; x < width_; ++x) {
            pixels[x] = loadWord32(row + 4 * x) | kOpaquePixel;
        }
        return;
    }
    for (std::size_t x = 0; x < width_; ++x) {
        const std::uint32_t word = loadWord32(row + 4 * x);
        const std::uint32_t pixel = kOpaquePixel | (channels_[0].value(word) << 16) |
                                    (channels_[1].value(word) << 8) | channels_[2].value(word);
        pixels[x] =
            alpha == AlphaUse::OnWhite ? onWhite(pixel, channels_[kAlpha].value(word)) : pixel;
    }
}

void RowConverter::convertRgb64(const std::uint8_t *row, std::uint32_t *pixels,
                                AlphaUse alpha) const
{
    for (std::size_t x = 0; x < width_; ++x) {
        const std::uint8_t *bgra = row + kWideBytes * x;
        const std::uint32_t pixel = kOpaquePixel | wideChannel(bgra + 4) << 16 |
                                    wideChannel(bgra + 2) << 8 | wideChannel(bgra);
        pixels[x] = alpha == AlphaUse::OnWhite ? onWhite(pixel, wideAlpha(bgra + 6)) : pixel;
    }
}
