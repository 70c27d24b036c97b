#pragma once

#include <chrono>
#include <cstddef>

// The one format the program's sound is made and played in: one channel of 32-bit float samples
// at 48 kHz. One channel is enough for a knife and a few drops, and 48 kHz is the rate PipeWire
// and most sound cards run at, so that the server seldom has to convert it.
inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 1;

// How many frames (samples of the one channel) a duration lasts.
constexpr std::size_t framesIn(std::chrono::microseconds duration)
{
    return static_cast<std::size_t>(duration.count() * kSampleRate / 1000000);
}
