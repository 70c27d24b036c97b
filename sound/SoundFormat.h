#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

// The one format the program's sound is made and played in: one channel of 32-bit float samples
// at 48 kHz. One channel is enough for a knife and a few drops, and 48 kHz is the rate PipeWire
// and most sound cards run at, so that the server seldom has to convert it.
inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 1;

// The rate as the voices' filters and envelopes compute with it.
inline constexpr float kSamplesPerSecond = static_cast<float>(kSampleRate);

// The voices change what they play (a filter's band, the drops that fall) in steps of this many
// frames, two thirds of a millisecond, which no ear tells from a smooth change, and so compute it
// once a step rather than every sample.
inline constexpr std::size_t kStepFrames = 32;

// Renders frames into samples in steps of at most kStepFrames, each by renderStep(samples of the
// step, its frames).
template <typename RenderStep>
void renderInSteps(float *samples, std::size_t frames, RenderStep &&renderStep)
{
    for (std::size_t done = 0; done < frames; done += kStepFrames) {
        renderStep(samples + done, std::min(kStepFrames, frames - done));
    }
}

// How many frames (samples of the one channel) a duration lasts.
constexpr std::size_t framesIn(std::chrono::microseconds duration)
{
    return static_cast<std::size_t>(duration.count() * kSampleRate / 1000000);
}
