/*
 * Works out how many bytes a recording's file may take once its other memory is counted.
 */
#include "recording/RecordingLimits.h"

#include "core/Pixel.h"

#include <algorithm>

std::uint64_t recordingFileLimit(int width, int height, std::uint64_t queuedBytes,
                                 std::uint64_t available)
{
    const std::uint64_t usable = PictureLimits::usableMemory(available);
    const std::uint64_t picture = static_cast<std::uint64_t>(std::max(width, 0)) *
                                  static_cast<std::uint64_t>(std::max(height, 0)) * sizeof(Pixel);
    const std::uint64_t besides = picture + queuedBytes;
    // Compared before subtracting because the values are unsigned: 100 usable against 150 besides
    // gives 0.
    return std::min(kLargestRecordingFile, usable > besides ? usable - besides : 0);
}
