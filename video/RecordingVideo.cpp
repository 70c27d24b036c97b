#include "video/RecordingVideo.h"

#include "core/BleedTick.h"
#include "video/Mp4Writer.h"
#include "webp/AnimationBytes.h"
#include "webp/AnimationFrames.h"

#include <algorithm>

std::optional<std::vector<std::uint8_t>>
recordingAsMp4(const AnimationBytes &recording, const std::function<bool(double done)> &goOn)
{
    AnimationFrames frames(recording);
    Mp4Writer video(frames.width(), frames.height());
    // The last step is finishing the file.
    const double steps = frames.count() + 1.0;
    int done = 0;
    while (frames.next()) {
        // A recording's frames last whole ticks; one of another file lasts at least one.
        const auto ticks = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
            1, (frames.duration() + kBleedTick / 2) / kBleedTick));
        video.add(frames.canvas().data(), ticks);
        if (!goOn(++done / steps)) {
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> file = video.finish();
    goOn(1.0);
    return file;
}
