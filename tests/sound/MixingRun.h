#pragma once

#include "sound/SoundEvents.h"
#include "sound/SoundMixer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The mixer driven as the program drives it, without a window or a server: the knife's pixels
// arrive between the server's requests for samples, and a tick's drips every 100 ms.
class MixingRun
{
public:
    // The server asks for 10 ms at a time unless a run says otherwise.
    static constexpr std::size_t kRequestFrames = 480;

    explicit MixingRun(std::uint32_t seed = 1);

    // Mixes this many milliseconds with the knife cutting at this many pixels a second and, when
    // drips is not 0, a tick of that many drips every 100 ms.
    void run(int milliseconds, double pixelsPerSecond, int drips = 0,
             std::size_t requestFrames = kRequestFrames);

    // Frames in a duration in milliseconds.
    static std::size_t frames(int milliseconds);

    SoundEvents events;
    SoundMixer mixer;
    std::vector<float> samples;            // everything mixed so far
    std::vector<SoundSource::Mix> results; // of every request

private:
    double pixelsOwed_ = 0.0;
    std::size_t framesToTick_ = 0;
};
