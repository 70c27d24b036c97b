#pragma once

#include "picture/PictureLimits.h"

#include <chrono>
#include <cstdint>

// The longest recording. A frame holds only what a tick changed, so that half an hour of a large
// picture's bleeding stays well within the file's byte limit.
inline constexpr std::chrono::minutes kLongestRecording{30};

// The most a recording's file may take in memory, however much there is.
inline constexpr std::uint64_t kLargestRecordingFile = std::uint64_t{512} << 20;

// The byte limit of the file of a recording of a picture of width x height pixels, with available
// bytes of memory: what Open's limits count as usable of it, less what the recording holds besides
// the file (its copy of the picture and the updates that may wait for the encoder,
// queuedBytes), and no more than kLargestRecordingFile.
std::uint64_t recordingFileLimit(int width, int height, std::uint64_t queuedBytes,
                                 std::uint64_t available = availableMemory());
