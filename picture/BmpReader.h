#pragma once

#include "picture/PictureLimits.h"
#include "picture/PixelAllocator.h"
#include "picture/Thumbnail.h"

class ByteSource;

// A decoded bitmap: width * height pixels, 0xffRRGGBB, stored top-down without padding.
struct BmpImage
{
    int width = 0;
    int height = 0;
    PixelVector pixels;
};

// Reads a whole BMP file. Accepts the OS/2 1.x and 2.x headers and the Windows info headers with
// their V2 to V5 extensions; 1, 2, 4 and 8 bits with a colour table, RLE8 and RLE4, 16 and 32
// bits with default or explicit bit fields, and 24 bits; rows bottom-up or top-down.
//
// A file must first be complete (every row there, or the run-length stream reaching its end),
// then fit the limits; both are made sure of before any memory sized by the header is asked for.
class BmpReader
{
public:
    explicit BmpReader(const PictureLimits &limits);

    // Decodes everything source has; a source without bytes gives an empty image. Throws
    // PictureError: invalid bitmap, read error, or the system's out-of-memory message when the
    // pixels would need more than the limits allow or cannot be allocated.
    BmpImage read(ByteSource &source) const;

    // Shrinks the picture to fit side x side while its rows are decoded, holding no more than the
    // thumbnail and a few rows. Accepts and refuses what read() does.
    Thumbnail readThumbnail(ByteSource &source, int side) const;

private:
    PictureLimits limits_;
};
