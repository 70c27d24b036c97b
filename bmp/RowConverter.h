#pragma once

#include "bmp/BmpHeader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What a pixel's alpha does: nothing, for a picture whose alpha values are all zero, or lays the
// pixel on white.
enum class AlphaUse
{
    Ignored,
    OnWhite,
};

// Turns one stored row of an uncompressed bitmap into stored pixels (0xffRRGGBB). Up to 32 bits a
// pixel this happens in place: the file's row is read into the start of the picture's row, which
// is never shorter, padding included, and widened there. Pixels are written from the right end
// back, each after the bytes it is made from have been read, so no byte is overwritten before its
// turn. The file's bytes are thus copied once, straight into the picture. Wider pixels are read
// into a buffer of their own first. Everything a format needs per pixel is worked out once, into
// tables, so each row is one tight loop.
//
// A pixel with alpha a is laid on white as if painted onto the blank picture: each channel c
// becomes round(c * a / 255) + 255 - a, with c and a first scaled to 8 bits.
class RowConverter
{
public:
    explicit RowConverter(const BmpHeader &header);

    // Bytes one stored row of the header's size takes, padding to a multiple of 4 included.
    static std::uint64_t strideOf(int width, int bitsPerPixel);

    // Whether a stored row fits into the picture's row, to be converted in place.
    bool convertsInPlace() const { return bitsPerPixel_ <= 32; }
    // Whether the format has an alpha channel.
    bool hasAlpha() const { return hasAlpha_; }
    // Whether any pixel of the stored row has an alpha other than 0 once scaled to 8 bits.
    bool anyAlpha(const std::uint8_t *stored) const;

    // Converts the stored row held in the first strideOf() bytes of pixels into width pixels.
    void convertInPlace(std::uint32_t *pixels, AlphaUse alpha) const;
    // Converts a stored row too wide to be converted in place into width pixels.
    void convert(const std::uint8_t *stored, std::uint32_t *pixels, AlphaUse alpha) const;

private:
    // One colour channel of a bit-field format: where its bits sit, and, for up to
    // kMaxTableBits bits, every value already scaled to 0..255.
    struct Channel
    {
        int shift = 0;
        int bits = 0;
        std::vector<std::uint8_t> scaled;

        std::uint32_t value(std::uint32_t word) const;
    };

    static Channel channelFor(std::uint32_t mask);
    void convertIndexed(const std::uint8_t *row, std::uint32_t *pixels) const;
    void convertRgb24(const std::uint8_t *row, std::uint32_t *pixels) const;
    void convertBitfields16(const std::uint8_t *row, std::uint32_t *pixels, AlphaUse alpha) const;
    void convertBitfields32(const std::uint8_t *row, std::uint32_t *pixels, AlphaUse alpha) const;
    void convertRgb64(const std::uint8_t *row, std::uint32_t *pixels, AlphaUse alpha) const;

    PixelFormat format_;
    int bitsPerPixel_;
    std::size_t width_;
    bool hasAlpha_ = false;
    IndexTable indexTable_{};
    // For 16-bit pixels: the stored pixel for every possible word, opaque, and for a format with
    // alpha laid on white.
    std::vector<std::uint32_t> wordTable_;
    std::vector<std::uint32_t> wordOnWhiteTable_;
    // For 16- and 32-bit pixels.
    std::uint32_t alphaMask_ = 0;
    // For 32-bit pixels: red, green, blue and alpha.
    std::vector<Channel> channels_;
    bool plainRgb32_ = false;
};
