#pragma once

#include "sound/CutVoice.h"
#include "sound/PatterVoice.h"
#include "sound/SoundEvents.h"
#include "sound/SoundSource.h"

#include <cstdint>

// The program's sound: the knife and the patter of the drops, made from what the user-interface
// thread tells through the events, mixed into one channel. Lives on the audio thread; the events
// are all it shares with the user-interface thread.
class SoundMixer final : public SoundSource
{
public:
    // The seed makes the noise and the drops; the program takes it from the clock, so that no two
    // runs sound quite alike.
    SoundMixer(const SoundEvents &events, std::uint32_t seed);

    bool hasNews() const override;
    void dropNews() override;
    Mix mix(float *samples, std::size_t frames) override;

private:
    // The mix once sound is switched off: what sounded, fading out, then silence.
    Mix fadeOut(float *samples, std::size_t frames);

    const SoundEvents &events_;
    CutVoice cut_;
    PatterVoice patter_;
    SoundEvents::Counts heard_; // the counts as of the last mix
    std::size_t faded_ = 0;     // frames of the fade-out mixed since sound was switched off
};
