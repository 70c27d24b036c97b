#pragma once

#include "sound/NoiseSource.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The sound of the bleeding: every tick's drips fall as drops over the following tick, each a
// short decaying tone with a soft tap. A few drips are heard one by one; the more there are, the
// denser and louder the patter, up to a steady trickle. The number of drops a tick, and so the
// loudness, is capped: thousands of drips trickle, they do not roar.
class PatterVoice
{
public:
    explicit PatterVoice(std::uint32_t seed);

    // A tick in which this many pixels dripped: their drops fall at random moments of the next
    // tick's time.
    void tick(std::uint32_t drips);
    // Adds the next frames of the sound to samples.
    void render(float *samples, std::size_t frames);
    // Whether no drop is falling or waiting to fall.
    bool isQuiet() const;
    // Silent at once: every drop gone.
    void reset();

private:
    // A drop waiting for its moment, and a drop sounding: a resonator struck once, ringing down.
    struct Waiting
    {
        std::size_t delay = 0; // frames until it falls
        float amplitude = 0.0f;
        float frequency = 0.0f; // hertz
        float decay = 0.0f;     // seconds to fall to 37%
    };
    struct Ringing
    {
        float y1 = 0.0f;
        float y2 = 0.0f;
        float c1 = 0.0f;
        float c2 = 0.0f;
        std::size_t framesLeft = 0;
    };

    static constexpr std::size_t kMaxWaiting = 128;
    static constexpr std::size_t kVoices = 24;

    void renderPart(float *samples, std::size_t frames);
    void strike(const Waiting &drop);

    NoiseSource noise_;
    std::array<Waiting, kMaxWaiting> waiting_{};
    std::size_t waitingCount_ = 0;
    std::array<Ringing, kVoices> ringing_{};
    // The taps: low-passed noise under an envelope that every drop strikes.
    float tap_ = 0.0f;
    float tapNoise_ = 0.0f;
};
