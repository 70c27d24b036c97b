#pragma once

#include "core/Pixel.h"
#include "webp/AnimationBytes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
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

// A frame of an animation as a player shows it, for an animation too large to hold every frame
// whole: a digest of the whole canvas, and for how long.
struct FrameDigest
{
    std::uint64_t digest = 0;
    std::chrono::milliseconds duration{0};
    friend bool operator==(const FrameDigest &, const FrameDigest &) = default;
};

// A 64-bit digest of bytes: equal bytes give equal digests, and a difference anywhere almost
// surely a different one. Pixels in memory and the decoder's canvas in blue, green, red,
// alpha order are the same bytes on a little-endian machine.
std::uint64_t digestOf(std::span<const std::byte> bytes);

// The frames of an animated WebP file as libwebp's animation decoder gives them, one at a time.
// Fails the test when the bytes do not decode.
std::vector<FrameDigest> decodeDigests(const std::vector<std::uint8_t> &bytes);

// The bytes of a recording's file in one piece, as a file holds them.
std::vector<std::uint8_t> bytesOf(const AnimationBytes &file);
