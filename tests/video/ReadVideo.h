#pragma once

#include "core/Pixel.h"

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

// A video file as FFmpeg's own demuxer and decoder read it, as a player does.
struct ReadVideo
{
    int codec = 0; // an AVCodecID
    int pixelFormat = -1;
    AVRational frameRate{0, 1};
    double seconds = 0;
    int width = 0;
    int height = 0;
    std::vector<std::vector<Pixel>> frames; // every frame, as 0xAARRGGBB pixels
};

// Fails the test where the bytes do not read.
ReadVideo readVideo(const std::vector<std::uint8_t> &bytes);

// The peak signal-to-noise ratio of decoded, decodedWidth pixels to a row, against expected over
// expected's width x height pixels, in dB.
double psnr(const std::vector<Pixel> &expected, const std::vector<Pixel> &decoded, int width,
            int height, int decodedWidth);
