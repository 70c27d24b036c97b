#pragma once

#include "picture/Picture.h"
#include "picture/PictureErrors.h"

// Where a recording stands after a tick. Every state but Recording is final: the recording takes
// no more frames, and what it took up to then is kept.
enum class RecordingState
{
    Recording,
    // The recording reached kLongestRecording.
    StoppedTooLong,
    // The file reached its byte limit.
    StoppedTooLarge,
    // The encoder fell behind the bleeding by more than its allowance.
    StoppedEncoderBehind,
    // The picture changed its size, which one animation cannot follow.
    StoppedPictureResized,
    // A frame failed: no memory for it, or the encoder refused it. The file holds every frame
    // before; only when the first frame failed is there none, and finishing throws the failure.
    Failed,
};

// A picture a recording cannot take: an empty one, or one with a side longer than an animated
// WebP file holds.
PictureError cannotRecordEmptyError();
PictureError recordingTooLongSideError(int maxSide);
