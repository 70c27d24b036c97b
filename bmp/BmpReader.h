#pragma once

#include "bmp/EmbeddedStream.h"
#include "bmp/Thumbnail.h"
#include "picture/PictureLimits.h"
#include "picture/PixelAllocator.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class ByteSource;

// A decoded bitmap: width * height pixels, 0xffRRGGBB, stored top-down without padding.
struct BmpImage
{
    int width = 0;
    int height = 0;
    PixelVector pixels;
    // The colour profile embedded in the file, empty when it has none. The pixels are as the file
    // stores them, not converted through it.
    std::vector<std::uint8_t> iccProfile;
    // A bitmap that carries a PNG or JPEG stream: the stream, which the caller decodes and whose
    // size must be width x height. pixels is then empty.
    std::optional<EmbeddedStream> embedded;
};

// Reads a whole BMP file. Accepts the OS/2 1.x and 2.x headers and the Windows info headers with
// their V2 to V5 extensions, rows bottom-up or, where not compressed, top-down:
// - 1, 2, 4 and 8 bits with a colour table, RLE8 and RLE4;
// - 24 bits, and in an OS/2 2.x header RLE24;
// - 16 and 32 bits with default or explicit bit fields of any width, alpha included;
// - 64 bits (16-bit fixed point, linear light), turned into sRGB;
// - 1 bit as fax codes (Huffman 1D, ITU-T T.4) in an OS/2 2.x header;
// - a PNG or JPEG stream in a Windows header, handed over undecoded.
// Alpha, where the header gives an alpha mask, lays each pixel on white, unless every alpha value
// in the file is 0: such files mean to be opaque. An embedded colour profile (a V5 header's
// PROFILE_EMBEDDED) is handed over as it is; a linked one, a file name, is never opened.
//
// A file must first be complete (every row there, or the stream reaching its end), then fit the
// limits; both are made sure of before any memory sized by the header is asked for.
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

// A bitmap file, or a file's bytes already in memory, read whole with its extras. Throws as
// BmpReader::read() does; running out of memory anywhere on the way gives the system's message.
BmpImage readBitmapFile(const std::string &fileName, const PictureLimits &limits);
BmpImage readBitmapBytes(std::span<const std::uint8_t> bytes, const PictureLimits &limits);
