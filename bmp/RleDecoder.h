#pragma once

#include "bmp/BmpHeader.h"

#include <cstdint>

class ByteSource;

// Decodes BI_RLE8 and BI_RLE4 pixel data, and the OS/2 2.x RLE24. The stream may move on with
// deltas and end early; the pixels it never reaches are never painted. Runs reaching beyond the
// right edge or the top row are clipped. The stream is read from the source a chunk at a time, so
// however long it is, only a chunk of it is held in memory.
class RleDecoder
{
public:
    // The header's format is PixelFormat::Rle8, Rle4 or Rle24.
    explicit RleDecoder(const BmpHeader &header);

    // Walks the stream and hands what it paints to paint, one of the painters of RunPainters.h:
    // none, to check the stream before any pixel memory exists; a whole picture's pixels; a
    // thumbnail. Throws the read error, after painting what came before, unless the stream reaches
    // its end-of-bitmap code before the source runs out.
    template <typename Paint>
    void walk(ByteSource &source, Paint paint) const;

private:
    PixelFormat format_;
    std::int64_t width_;
    std::int64_t height_;
    IndexTable table_;
};
