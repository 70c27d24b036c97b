#include "sound/CutVoice.h"

#include "sound/SoundFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace {

using namespace std::chrono_literals;

// The loudest the knife gets, a fast cut's level against full scale. Together with the drops'
// highest level it leaves headroom below full scale.
constexpr float kLevel = 0.55f;
// The speed, in pixels a second, at which the knife is at 63% of its loudness, and at which its
// band is 63% of the way up. A slow, careful cut runs at about 100 pixels a second, a quick
// slash at 2000 and more.
constexpr float kLoudSpeed = 600.0f;
constexpr float kBrightSpeed = 1500.0f;
// The band's centre from the slowest cut to the fastest, in hertz.
constexpr float kLowCentre = 700.0f;
constexpr float kHighCentre = 4800.0f;
// A broad band: the filter's quality. Its peak is normalised to 1.
constexpr float kQuality = 0.9f;
// How much of the high-passed noise, the hiss, joins a fast cut.
constexpr float kHiss = 0.45f;
// The speed is smoothed over mouse moves, which come in 8 to 17 ms apart.
constexpr float kSpeedSmoothingSeconds = 0.030f;
// The knife still counts as moving this long after its last cut pixel, the gap between two mouse
// moves at their slowest with room to spare; then the sound fades out.
constexpr auto kHold = 35ms;
// How fast the loudness follows: quick to start, so that the first pixel is heard at once, and a
// fade that takes the sound to the gate within 50 ms: hold and fade end within 100 ms of the
// knife's last cut pixel.
constexpr float kAttackSeconds = 0.004f;
constexpr float kReleaseSeconds = 0.007f;
// Below this loudness (-60 dB) a fading voice falls silent at once, its filter emptied, so that
// nothing decays for ever toward denormal numbers.
constexpr float kGate = 0.001f;
// A speed below this many pixels a second is none.
constexpr float kStill = 0.01f;
// The scraping: the roughness jumps to a random level every few milliseconds and glides there.
constexpr float kRoughnessLow = 0.3f;
constexpr auto kRoughnessShortest = 2ms;
constexpr auto kRoughnessLongest = 7ms;
constexpr float kRoughnessGlideSeconds = 0.0015f;

// The one-pole coefficient that covers 63% of the way in the given time.
float glide(float seconds, std::size_t frames = 1)
{
    return 1.0f - std::exp(-static_cast<float>(frames) / (seconds * kSamplesPerSecond));
}

// 0 at rest, nearing 1 as the speed grows past scale.
float saturate(float speed, float scale)
{
    return 1.0f - std::exp(-speed / scale);
}

} // namespace

CutVoice::CutVoice(std::uint32_t seed) : noise_(seed), framesSinceCut_(framesIn(kHold))
{
    tuneFilter();
}

void CutVoice::cut(std::uint64_t pixels, std::size_t frames)
{
    if (frames == 0) {
        return;
    }
    const float now = static_cast<float>(pixels) * kSamplesPerSecond / static_cast<float>(frames);
    speed_ += (now - speed_) * glide(kSpeedSmoothingSeconds, frames);
    if (speed_ < kStill) {
        speed_ = 0.0f;
    }
    if (pixels > 0) {
        framesSinceCut_ = 0;
    }
}

bool CutVoice::isQuiet() const
{
    return envelope_ == 0.0f && framesSinceCut_ >= framesIn(kHold);
}

void CutVoice::render(float *samples, std::size_t frames)
{
    // The filter follows the speed step by step.
    renderInSteps(samples, frames,
                  [this](float *step, std::size_t count) { renderPart(step, count); });
}

void CutVoice::reset()
{
    speed_ = 0.0f;
    framesSinceCut_ = framesIn(kHold);
    envelope_ = 0.0f;
    ic1_ = 0.0f;
    ic2_ = 0.0f;
}

void CutVoice::renderPart(float *samples, std::size_t frames)
{
    const bool moving = framesSinceCut_ < framesIn(kHold);
    framesSinceCut_ = std::min(framesSinceCut_ + frames, framesIn(kHold));
    if (!moving && envelope_ == 0.0f) {
        return;
    }
    // A knife that has stopped keeps the band it had while it fades.
    if (moving) {
        brightness_ = saturate(speed_, kBrightSpeed);
        tuneFilter();
    }
    const float target = moving ? saturate(speed_, kLoudSpeed) : 0.0f;
    const float follow = glide(target > envelope_ ? kAttackSeconds : kReleaseSeconds);
    const float roughnessFollow = glide(kRoughnessGlideSeconds);
    const float hiss = kHiss * brightness_;
    for (std::size_t i = 0; i < frames; ++i) {
        if (framesToRoughness_ == 0) {
            roughnessTarget_ = noise_.uniform(kRoughnessLow, 1.0f);
            framesToRoughness_ =
                framesIn(kRoughnessShortest) +
                noise_.next() % (framesIn(kRoughnessLongest) - framesIn(kRoughnessShortest));
        }
        --framesToRoughness_;
        roughness_ += (roughnessTarget_ - roughness_) * roughnessFollow;
        envelope_ += (target - envelope_) * follow;

        const float input = noise_.white();
        const float v3 = input - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        const float band = k_ * v1;
        const float high = input - k_ * v1 - v2;
        samples[i] += (band + hiss * high) * envelope_ * roughness_ * kLevel;
    }
    // The next cut starts afresh, from standstill: its first pixels must not take up the speed
    // of a cut long past.
    if (target == 0.0f && envelope_ < kGate) {
        reset();
    }
}

void CutVoice::tuneFilter()
{
    const float centre = kLowCentre + (kHighCentre - kLowCentre) * brightness_;
    const float g = std::tan(std::numbers::pi_v<float> * centre / kSamplesPerSecond);
    k_ = 1.0f / kQuality;
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}
