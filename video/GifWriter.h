#pragma once

#include "core/Pixel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A GIF animation made picture by picture, of a palette of 256 colours: what places that take no
// video or WebP show. Every picture is shown for a whole number of ticks of the bleeding, each
// tick a frame of 100 ms, and the animation loops for ever.
//
// The encoding is FFmpeg's: libavcodec's GIF encoder, which writes of each frame only the
// rectangle that changed, with the pixels in it that did not change left transparent, and
// libavformat's GIF muxer. The file is made in memory and handed over whole.
class GifWriter
{
public:
    // An animation of width x height pixels of palette's colours, 0xffRRGGBB. Throws
    // PictureError: videoError() when the encoder cannot be set up, outOfMemoryError() when
    // memory runs out.
    GifWriter(int width, int height, const std::array<Pixel, 256> &palette);
    ~GifWriter();
    GifWriter(const GifWriter &) = delete;
    GifWriter &operator=(const GifWriter &) = delete;

    // The picture to add next, as entries of the palette: width bytes a row from the top,
    // rowBytes() apart. It holds the picture added last, so only what changed needs writing.
    std::uint8_t *picture();
    int rowBytes() const;
    // Adds the picture, shown for ticks ticks. Throws what the constructor throws.
    void add(int ticks);
    // Ends the animation and hands over the file. Nothing may be added afterwards.
    std::vector<std::uint8_t> finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};
