#pragma once

#include <cstdint>

// The sound's own random numbers: Marsaglia's xorshift32 ("Xorshift RNGs", Journal of Statistical
// Software 8(14), 2003). White noise needs one number a sample, on the audio thread, so the
// generator must be a few instructions and share nothing with the program's random source.
class NoiseSource
{
public:
    // Any seed but 0 gives the full period; 0 is taken as 1.
    explicit NoiseSource(std::uint32_t seed) : state_(seed == 0 ? 1u : seed) {}

    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1).
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [low, high).
    float uniform(float low, float high) { return low + (high - low) * uniform(); }
    // White noise, uniform in [-1, 1).
    float white() { return uniform() * 2.0f - 1.0f; }

private:
    std::uint32_t state_;
};
