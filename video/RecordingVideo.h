#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AnimationBytes;

// A finished recording as an MP4 video: its frames, read back one by one from the animation, each
// shown for the ticks it lasts. Only the frame being converted is held, whatever the recording's
// length, besides the video made so far.
//
// goOn is called after each frame with the part done, from 0 to 1; when it returns false, the
// conversion stops and hands over nothing. Throws PictureError: videoError() when FFmpeg refuses,
// outOfMemoryError() when memory runs out.
std::optional<std::vector<std::uint8_t>>
recordingAsMp4(const AnimationBytes &recording, const std::function<bool(double done)> &goOn);
