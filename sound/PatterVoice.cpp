#include "sound/PatterVoice.h"

#include "core/BleedTick.h"
#include "sound/SoundFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace {

using namespace std::chrono_literals;

// Drops a tick at most: forty in a tenth of a second is a steady trickle already; more would only
// be louder.
constexpr std::uint32_t kMostDrops = 40;
// The patter's loudest level, a full trickle's, against full scale: soft beside the knife.
constexpr float kLevel = 0.5f;
// How loud a single drip is against a full trickle, which takes this many drips a tick. Between
// the two the loudness grows with the logarithm of the drips, as the ear hears loudness.
constexpr float kSingleDrip = 0.3f;
constexpr float kFullTrickle = 4000.0f;
// Each drop's pitch, length and loudness vary at random within these bounds.
constexpr float kLowestPitch = 380.0f;
constexpr float kHighestPitch = 1100.0f;
constexpr float kShortestDecaySeconds = 0.004f;
constexpr float kLongestDecaySeconds = 0.012f;
constexpr float kSoftestDrop = 0.6f;
// A ringing drop that has decayed to this amplitude (-80 dB) stops, its resonator emptied,
// before its numbers decay toward denormals.
constexpr float kSilence = 1e-4f;
// The tap: how much of a drop's amplitude it takes, how fast it dies and how dull it is.
constexpr float kTapShare = 0.35f;
constexpr float kTapDecaySeconds = 0.0012f;
constexpr float kTapBrightness = 0.3f;

// How loud the patter of a tick with this many drips is, 0 to 1.
float loudness(std::uint32_t drips)
{
    if (drips == 0) {
        return 0.0f;
    }
    const float share = std::log(static_cast<float>(drips)) / std::log(kFullTrickle);
    return std::min(1.0f, kSingleDrip + (1.0f - kSingleDrip) * share);
}

} // namespace

PatterVoice::PatterVoice(std::uint32_t seed) : noise_(seed) {}

void PatterVoice::tick(std::uint32_t drips)
{
    const std::uint32_t drops = std::min(drips, kMostDrops);
    if (drops == 0) {
        return;
    }
    // The drops share the tick's loudness: overlapping at random, their powers add up.
    const float amplitude = kLevel * loudness(drips) / std::sqrt(static_cast<float>(drops));
    const std::size_t tickFrames = framesIn(kBleedTick);
    for (std::uint32_t i = 0; i < drops && waitingCount_ < kMaxWaiting; ++i) {
        Waiting &drop = waiting_[waitingCount_++];
        drop.delay = noise_.next() % tickFrames;
        drop.amplitude = amplitude * noise_.uniform(kSoftestDrop, 1.0f);
        drop.frequency = noise_.uniform(kLowestPitch, kHighestPitch);
        drop.decay = noise_.uniform(kShortestDecaySeconds, kLongestDecaySeconds);
    }
}

void PatterVoice::render(float *samples, std::size_t frames)
{
    // Drops start step by step: no ear hears the grid.
    renderInSteps(samples, frames,
                  [this](float *step, std::size_t count) { renderPart(step, count); });
}

bool PatterVoice::isQuiet() const
{
    return waitingCount_ == 0 && tap_ == 0.0f &&
           std::all_of(ringing_.begin(), ringing_.end(),
                       [](const Ringing &voice) { return voice.framesLeft == 0; });
}

void PatterVoice::reset()
{
    waitingCount_ = 0;
    ringing_.fill({});
    tap_ = 0.0f;
    tapNoise_ = 0.0f;
}

void PatterVoice::renderPart(float *samples, std::size_t frames)
{
    for (std::size_t i = 0; i < waitingCount_;) {
        Waiting &drop = waiting_[i];
        if (drop.delay < frames) {
            strike(drop);
            drop = waiting_[--waitingCount_];
        } else {
            drop.delay -= frames;
            ++i;
        }
    }
    for (Ringing &voice : ringing_) {
        if (voice.framesLeft == 0) {
            continue;
        }
        const std::size_t count = std::min(frames, voice.framesLeft);
        for (std::size_t i = 0; i < count; ++i) {
            const float y = voice.c1 * voice.y1 + voice.c2 * voice.y2;
            voice.y2 = voice.y1;
            voice.y1 = y;
            samples[i] += y;
        }
        voice.framesLeft -= count;
        if (voice.framesLeft == 0) {
            voice = {};
        }
    }
    if (tap_ == 0.0f) {
        return;
    }
    const float tapDecay = std::exp(-1.0f / (kTapDecaySeconds * kSamplesPerSecond));
    for (std::size_t i = 0; i < frames; ++i) {
        tapNoise_ += (noise_.white() - tapNoise_) * kTapBrightness;
        samples[i] += tapNoise_ * tap_;
        tap_ *= tapDecay;
    }
    if (tap_ < kSilence) {
        tap_ = 0.0f;
        tapNoise_ = 0.0f;
    }
}

void PatterVoice::strike(const Waiting &drop)
{
    // When every voice is ringing, the one nearest its end gives way: it has the least left to be
    // heard.
    auto voice =
        std::min_element(ringing_.begin(), ringing_.end(), [](const Ringing &a, const Ringing &b) {
            return a.framesLeft < b.framesLeft;
        });
    // A resonator y[n] = 2r cos(w) y[n-1] - r^2 y[n-2], started at y[0] = 0 and
    // y[1] = a r sin(w), rings as a r^n sin(n w): a tone that starts without a click and decays
    // by 1/e every decay seconds.
    const float w = 2.0f * std::numbers::pi_v<float> * drop.frequency / kSamplesPerSecond;
    const float r = std::exp(-1.0f / (drop.decay * kSamplesPerSecond));
    voice->c1 = 2.0f * r * std::cos(w);
    voice->c2 = -r * r;
    voice->y2 = 0.0f;
    voice->y1 = drop.amplitude * r * std::sin(w);
    const float ringing =
        std::log(std::max(drop.amplitude / kSilence, 1.0f)) * drop.decay * kSamplesPerSecond;
    voice->framesLeft = static_cast<std::size_t>(ringing) + 1;
    tap_ += kTapShare * drop.amplitude;
}
