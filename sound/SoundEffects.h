#pragma once

#include "sound/SoundEvents.h"
#include "sound/SoundMixer.h"
#include "sound/SoundOutput.h"

#include <memory>
#include <string>

// The program's sound effects as the user-interface thread sees them: the switch, and the cuts
// and drips that sound. Everything here returns at once: the sound is made and played on an audio
// thread, which the events wake. Nothing is loaded, and no thread runs, before the first sound
// with the switch on, or prepare().
class SoundEffects
{
public:
    explicit SoundEffects(const SoundIdentity &identity);
    ~SoundEffects();
    SoundEffects(const SoundEffects &) = delete;
    SoundEffects &operator=(const SoundEffects &) = delete;

    SoundSwitch soundSwitch() const { return events_.soundSwitch(); }
    // Off silences at once; On alone loads nothing yet.
    void setSwitch(SoundSwitch soundSwitch);
    // With the switch on, loads the sound module and starts the audio thread now, rather than at
    // the first sound, which would then wait for them.
    void prepare();
    // Whether the audio thread runs.
    bool isPrepared() const { return output_ != nullptr; }

    // A mouse move cut this many pixels (none: nothing happens).
    void cutPainted(int pixels);
    // A bleeding tick moved this many pixels down (none: nothing happens).
    void dripped(int pixels);

private:
    void wake();

    std::string applicationName_;
    std::string applicationId_;
    std::string iconName_;
    std::string streamName_;
    SoundEvents events_;
    SoundMixer mixer_;
    bool outputTried_ = false;
    // Last, so that the audio thread stops before the mixer and the events it reads go.
    std::unique_ptr<SoundOutput> output_;
};
