#pragma once

#include "core/Pixel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class AnimationBytes;

// A finished recording shared in a format other than its own: its frames, read back one by one
// from the animation, each shown for the ticks it lasts. Only the frame being converted is held,
// whatever the recording's length, besides the file made so far.
//
// goOn is called after each frame with the part done, from 0 to 1; when it returns false, the
// conversion stops and hands over nothing. Throws PictureError: videoError() when FFmpeg refuses,
// outOfMemoryError() when memory runs out.

// As an MP4 video.
std::optional<std::vector<std::uint8_t>>
recordingAsMp4(const AnimationBytes &recording, const std::function<bool(double done)> &goOn);

// As a GIF animation, in colours chosen for the recording, which the frames are read twice for:
// once to count the colours, once to encode them. Each colour of exact, the bleed's and white,
// stays exact.
std::optional<std::vector<std::uint8_t>>
recordingAsGif(const AnimationBytes &recording, std::span<const Pixel> exact,
               const std::function<bool(double done)> &goOn);
