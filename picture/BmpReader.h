#pragma once

#include "picture/PixelAllocator.h"

#include <cstdint>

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
class BmpReader
{
public:
    // The largest pixel memory a reader built with the default tries to allocate: the machine's
    // physical memory. A picture larger than that could only be held by swapping, and asking for
    // it would invite the kernel to kill the program rather than fail the allocation.
    static std::uint64_t defaultPixelByteLimit();

    explicit BmpReader(std::uint64_t pixelByteLimit = defaultPixelByteLimit());

    // Decodes everything source has; a source without bytes gives an empty image. Throws
    // PictureError: invalid bitmap, read error, or the system's out-of-memory message when the
    // pixels would need more than the limit or cannot be allocated.
    BmpImage read(ByteSource &source) const;

private:
    std::uint64_t pixelByteLimit_;
};
