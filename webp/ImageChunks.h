#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The image of a frame as an animated WebP file holds it in a frame's chunk: an ALPH and a VP8
// chunk, or a VP8L chunk (RFC 9649, section 2.7.1.1), each whole with its header and padding.
struct ImageChunks
{
    std::vector<std::uint8_t> bytes;
    // Whether some pixel of the image is not opaque.
    bool hasAlpha = false;
};

// The image chunks of a still WebP file. Throws encodingError() when still is not a well-formed
// WebP file.
ImageChunks imageChunksOf(std::span<const std::uint8_t> still);

// The VP8L chunk of a WebP lossless bitstream.
ImageChunks losslessChunk(std::span<const std::uint8_t> bitstream, bool hasAlpha);

// A still WebP file of an image's chunks, width x height pixels, as libwebp decodes one: a lossy
// image with its alpha (ALPH, VP8) gets the extended header that says so.
std::vector<std::uint8_t> stillFileOf(std::span<const std::uint8_t> chunks, int width, int height);
