/*
 * Plays a stretch of events into a mixer one request at a time, posting each request's cut pixels
 * and drips before mixing it, so that successive calls of run() append to the same samples and
 * results.
 */
#include "MixingRun.h"

#include "sound/SoundFormat.h"

#include <algorithm>

namespace {

constexpr int kTickMilliseconds = 100;

} // namespace

MixingRun::MixingRun(std::uint32_t seed) : mixer(events, seed)
{
    events.setSwitch(SoundSwitch::On);
}

std::size_t MixingRun::frames(int milliseconds)
{
    return static_cast<std::size_t>(milliseconds) * kSampleRate / 1000;
}

void MixingRun::run(int milliseconds, double pixelsPerSecond, int drips, std::size_t requestFrames)
{
    std::size_t left = frames(milliseconds);
    while (left > 0) {
        const std::size_t count = std::min(left, requestFrames);
        pixelsOwed_ += pixelsPerSecond * static_cast<double>(count) / kSampleRate;
        // The fraction is carried over: 250 pixels a second owe 2.5 for a request of 480 frames at
        // 48 kHz, so 2 are posted, then 3.
        const int pixels = static_cast<int>(pixelsOwed_);
        pixelsOwed_ -= pixels;
        if (pixels > 0) {
            events.cutPainted(pixels);
        }
        if (drips > 0 && framesToTick_ < count) {
            events.dripped(drips);
            framesToTick_ += frames(kTickMilliseconds);
        }
        framesToTick_ -= std::min(framesToTick_, count);
        const std::size_t at = samples.size();
        samples.resize(at + count);
        results.push_back(mixer.mix(samples.data() + at, count));
        left -= count;
    }
}
