#pragma once

#include "picture/Picture.h"

#include <chrono>
#include <string>

// The longest recording. Five minutes of a large picture's bleeding stay within tens of megabytes.
inline constexpr std::chrono::minutes kLongestRecording{5};

// Where a recording stands after a tick. Every state but Recording is final: the recording takes
// no more frames, and what it took up to then is kept.
enum class RecordingState
{
    Recording,
    // The recording reached kLongestRecording.
    StoppedTooLong,
    // The encoder fell behind the bleeding by more than its allowance.
    StoppedEncoderBehind,
    // The picture changed its size, which one animation cannot follow.
    StoppedPictureResized,
    // Encoding failed; finishing the recording throws the failure.
    Failed,
};

// What the user is told when a recording stopped by itself; empty for Recording and Failed, whose
// failure carries its own message.
std::string stopMessage(RecordingState state);

// A picture a recording cannot take: an empty one, or one with a side longer than an animated
// WebP file holds.
PictureError cannotRecordEmptyError();
PictureError recordingTooLongSideError(int maxSide);
// The encoder refused a frame for another reason than a lack of memory.
PictureError encodingError();
