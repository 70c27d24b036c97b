#pragma once

#include "picture/BmpHeader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Turns one stored row of an uncompressed bitmap into stored pixels (0xffRRGGBB), in place: the
// file's row is read into the start of the picture's row, which is never shorter (at most 32 bits
// a pixel, padding included), and widened there. Pixels are written from the right end back, each
// after the bytes it is made from have been read, so no byte is overwritten before its turn. The
// file's bytes are thus copied once, straight into the picture. Everything a format needs per
// pixel is worked out once, into tables, so each row is one tight loop.
class RowConverter
{
public:
    explicit RowConverter(const BmpHeader &header);

    // Bytes one stored row of the header's size takes, padding to a multiple of 4 included.
    static std::uint64_t strideOf(int width, int bitsPerPixel);

    // Converts the stored row held in the first strideOf() bytes of pixels into width pixels.
    void convertInPlace(std::uint32_t *pixels) const;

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
    void convertBitfields16(const std::uint8_t *row, std::uint32_t *pixels) const;
    void convertBitfields32(const std::uint8_t *row, std::uint32_t *pixels) const;

    PixelFormat format_;
    int bitsPerPixel_;
    std::size_t width_;
    IndexTable indexTable_{};
    // For 16-bit pixels: the stored pixel for every possible word.
    std::vector<std::uint32_t> wordTable_;
    // For 32-bit pixels: red, green and blue.
    std::vector<Channel> channels_;
    bool plainRgb32_ = false;
};
