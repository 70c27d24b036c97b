#pragma once

#include "picture/BmpHeader.h"

#include <cstdint>
#include <span>

// Decodes BI_RLE8 and BI_RLE4 pixel data. The stream may move on with deltas and end early; the
// pixels it never reaches keep whatever the caller filled in. Runs reaching beyond the right edge
// or the top row are clipped.
class RleDecoder
{
public:
    // format is PixelFormat::Rle8 or PixelFormat::Rle4.
    RleDecoder(PixelFormat format, int width, int height);

    // Walks the stream without writing anything, and throws the read error unless it reaches its
    // end-of-bitmap code before the data runs out. Run first, before any pixel memory exists.
    void check(std::span<const std::uint8_t> data) const;
    // Paints the stream into width * height pixels stored top-down.
    void decode(std::span<const std::uint8_t> data, const IndexTable &table,
                std::uint32_t *pixels) const;

private:
    template <typename Paint>
    void walk(std::span<const std::uint8_t> data, Paint paint) const;

    bool fourBit_;
    std::int64_t width_;
    std::int64_t height_;
};
