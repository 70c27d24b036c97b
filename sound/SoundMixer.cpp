#include "sound/SoundMixer.h"

#include "sound/SoundFormat.h"

#include <algorithm>
#include <chrono>

namespace {

// Ticks that the audio thread missed, because it was held up, still patter, but no more than
// this many at once: a backlog would only come out as a roar.
constexpr std::uint32_t kTicksCaughtUp = 2;
// The mix never leaves full scale, whatever the voices do: a sample beyond it would be clipped by
// the server anyway. The voices' levels leave headroom below it, so this is a last guard.
constexpr float kFullScale = 1.0f;
// Each voice gets a seed of its own from the mixer's.
constexpr std::uint32_t kPatterSeedStep = 0x9e3779b9u;
// Sound switched off while it sounds fades out over this long rather than stopping at once, which
// would be heard as a click.
constexpr std::size_t kFadeOutFrames = framesIn(std::chrono::milliseconds(8));

} // namespace

SoundMixer::SoundMixer(const SoundEvents &events, std::uint32_t seed)
    : events_(events), cut_(seed), patter_(seed + kPatterSeedStep), heard_(events.counts())
{}

bool SoundMixer::hasNews() const
{
    return events_.soundSwitch() == SoundSwitch::On && events_.counts() != heard_;
}

void SoundMixer::dropNews()
{
    heard_ = events_.counts();
}

SoundSource::Mix SoundMixer::mix(float *samples, std::size_t frames)
{
    std::fill(samples, samples + frames, 0.0f);
    const SoundEvents::Counts counts = events_.counts();
    if (events_.soundSwitch() == SoundSwitch::Off) {
        heard_ = counts;
        return fadeOut(samples, frames);
    }
    faded_ = 0;
    cut_.cut(counts.cutPixels - heard_.cutPixels, frames);
    const std::uint32_t ticks = std::min(counts.ticks - heard_.ticks, kTicksCaughtUp);
    for (std::uint32_t i = 0; i < ticks; ++i) {
        patter_.tick(counts.drips);
    }
    heard_ = counts;

    cut_.render(samples, frames);
    patter_.render(samples, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = std::clamp(samples[i], -kFullScale, kFullScale);
    }
    return cut_.isQuiet() && patter_.isQuiet() ? Mix::Silent : Mix::Sounding;
}

SoundSource::Mix SoundMixer::fadeOut(float *samples, std::size_t frames)
{
    if (faded_ < kFadeOutFrames && !(cut_.isQuiet() && patter_.isQuiet())) {
        // What sounds goes on, nothing new joins it, and its level falls to nothing in a line.
        cut_.cut(0, frames);
        cut_.render(samples, frames);
        patter_.render(samples, frames);
        for (std::size_t i = 0; i < frames; ++i, ++faded_) {
            const float gain =
                faded_ < kFadeOutFrames
                    ? 1.0f - static_cast<float>(faded_) / static_cast<float>(kFadeOutFrames)
                    : 0.0f;
            samples[i] = std::clamp(samples[i] * gain, -kFullScale, kFullScale);
        }
        if (faded_ < kFadeOutFrames) {
            return Mix::Sounding;
        }
    }
    faded_ = kFadeOutFrames;
    cut_.reset();
    patter_.reset();
    return Mix::SwitchedOff;
}
