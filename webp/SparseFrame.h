#pragma once

#include "core/Pixel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A frame of a recording made of the pixels that changed in a rectangle of the picture: each of
// them as it is now and every other pixel transparent, so that the frame, blended onto what the
// player shows, changes exactly those pixels.
//
// It is encoded as a WebP lossless image (RFC 9649, section 3) in time that follows the pixels that
// changed, not the rectangle's area: the unchanged pixels between two changed ones, however many,
// are backward references that repeat the pixel before, one for every 4096 pixels, and so are runs
// of changed pixels of one colour. It needs no transforms and no colour cache: a frame of drips has
// a few colours, which the prefix codes write in a few bits.
class SparseFrame
{
public:
    // A frame of width x height pixels, all transparent.
    SparseFrame(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // How many pixels were set.
    std::size_t setCount() const { return setCount_; }

    // The pixel at offset, counted row after row, becomes pixel, which is opaque. Each offset comes
    // after the one before.
    void set(std::size_t offset, Pixel pixel);

    // The image's bitstream: the payload of its VP8L chunk.
    std::vector<std::uint8_t> encode() const;

private:
    // A pixel written as it is, then repeated length - 1 times.
    struct Run
    {
        std::uint32_t argb = 0;
        std::size_t length = 0;
    };

    void append(std::uint32_t argb, std::size_t length);

    int width_;
    int height_;
    std::size_t area_;
    std::size_t setCount_ = 0;
    std::size_t covered_ = 0; // the pixels the runs cover, from the first one
    std::vector<Run> runs_;
};
