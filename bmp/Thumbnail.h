#pragma once

#include "bmp/EmbeddedStream.h"
#include "picture/PictureLimits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A picture file shrunk for a preview, made without ever holding the picture: the size of the
// picture, and width * height pixels (0xffRRGGBB, top-down) of the thumbnail. A file of 0 bytes
// gives an empty picture and no thumbnail.
struct Thumbnail
{
    int pictureWidth = 0;
    int pictureHeight = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // The colour profile embedded in the file, empty when it has none. The pixels are as the file
    // stores them, not converted through it.
    std::vector<std::uint8_t> iccProfile;
    // A bitmap that carries a PNG or JPEG stream: the stream, which the caller decodes. The
    // thumbnail then has no pixels and a size of 0; the picture's size is the header's.
    std::optional<EmbeddedStream> embedded;
};

// The thumbnail of a picture file, fitting into side x side. The file must be one that a load
// with the same limits would accept; otherwise throws the error that load would throw.
Thumbnail thumbnailOfFile(const std::string &fileName, int side, const PictureLimits &limits);
// The same for a file's bytes already in memory.
Thumbnail thumbnailOfBytes(std::span<const std::uint8_t> bytes, int side,
                           const PictureLimits &limits);
