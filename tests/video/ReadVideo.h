#pragma once

#include "core/Pixel.h"
#include "core/PixelRect.h"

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
    std::vector<double> frameSeconds;       // how long each frame is shown
};

// Fails the test where the bytes do not read.
ReadVideo readVideo(const std::vector<std::uint8_t> &bytes);

// The peak signal-to-noise ratio of decoded, decodedWidth pixels to a row, against expected over
// expected's width x height pixels, in dB.
double psnr(const std::vector<Pixel> &expected, const std::vector<Pixel> &decoded, int width,
            int height, int decodedWidth);

// A GIF animation as Pillow, another program than FFmpeg, reads it.
struct PillowGif
{
    int loop = -1; // how many times it is played again; 0 for ever
    int width = 0;
    int height = 0;
    std::vector<int> milliseconds;          // how long each frame is shown
    std::vector<PixelRect> drawn;           // where each frame is drawn
    std::vector<std::vector<Pixel>> frames; // every frame as a viewer shows it, 0xffRRGGBB
};

// Fails the test where Pillow cannot read the bytes.
PillowGif readGifWithPillow(const std::vector<std::uint8_t> &bytes);
