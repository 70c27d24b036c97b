#pragma once

#include "core/Pixel.h"
#include "recording/AnimationBytes.h"

#include <chrono>
#include <cstdint>
#include <vector>

// One frame of an animation as a player shows it: the whole canvas, and for how long.
struct DecodedFrame
{
    std::vector<Pixel> pixels;
    std::chrono::milliseconds duration{0};
};

// An animated WebP file decoded by libwebp's own animation decoder, the way a player sees it.
struct DecodedAnimation
{
    int width = 0;
    int height = 0;
    bool isAnimation = false;
    std::vector<DecodedFrame> frames;

    std::chrono::milliseconds length() const;
};

// Fails the test, and returns an empty animation, when the bytes do not decode.
DecodedAnimation decodeAnimation(const std::vector<std::uint8_t> &bytes);
DecodedAnimation decodeAnimation(const AnimationBytes &file);

// The bytes of a recording's file in one piece, as a file holds them.
std::vector<std::uint8_t> bytesOf(const AnimationBytes &file);
