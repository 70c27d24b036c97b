#pragma once

#include "core/Pixel.h"

#include <cstdint>
#include <memory>
#include <vector>

// An H.264 video in an MP4 file, made picture by picture: what phones, messengers and browsers
// play. Every picture is shown for a whole number of ticks of the bleeding and the video runs at
// one frame a tick, ten a second, so that it lasts as long as what it shows.
//
// The frames are 4:2:0 YUV, which every player decodes, and so have even sides: a picture of an odd
// width or height gets one more column or row, a copy of its own edge, so that no column of the
// picture is lost and no coloured border is added. The index comes before the data ("faststart"),
// so that a browser plays the video while it downloads.
//
// The encoding is FFmpeg's: libavcodec's H.264 encoder (x264) and colour conversion (libswscale),
// libavformat's MP4 muxer. The file is made in memory and handed over whole.
class Mp4Writer
{
public:
    // A video of pictures of width x height pixels. Throws PictureError: videoError() when the
    // encoder cannot be set up, outOfMemoryError() when memory runs out.
    Mp4Writer(int width, int height);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer &) = delete;
    Mp4Writer &operator=(const Mp4Writer &) = delete;

    // Adds picture, width x height opaque pixels row after row from the top, shown for ticks
    // ticks. Throws what the constructor throws.
    void add(const Pixel *picture, int ticks);
    // Ends the video and hands over the file. Nothing may be added afterwards.
    std::vector<std::uint8_t> finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};
