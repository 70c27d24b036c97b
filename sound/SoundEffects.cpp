/*
 * Passes counts of cut and dripped pixels to events_, which mixer_ is constructed with, and wakes
 * the output that the sound module makes. That output is created lazily, by prepare() or by the
 * first sound let through. With the switch off, counts are dropped and no output is created.
 */
#include "sound/SoundEffects.h"

#include "sound/SoundModule.h"

#include <chrono>
#include <cstdint>

namespace {

std::uint32_t clockSeed()
{
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

SoundEffects::SoundEffects(const SoundIdentity &identity)
    : applicationName_(identity.applicationName), applicationId_(identity.applicationId),
      iconName_(identity.iconName), streamName_(identity.streamName), mixer_(events_, clockSeed())
{}

SoundEffects::~SoundEffects() = default;

void SoundEffects::setSwitch(SoundSwitch soundSwitch)
{
    events_.setSwitch(soundSwitch);
}

void SoundEffects::prepare()
{
    // Off returns before outputTried_ is set, so the single try is still there once sound is
    // switched on.
    if (outputTried_ || soundSwitch() == SoundSwitch::Off) {
        return;
    }
    // One try: a module that cannot be loaded or started now will not be later either.
    outputTried_ = true;
    CreateSoundOutput *create = SoundModule::entry();
    if (!create) {
        return;
    }
    const SoundIdentity identity{applicationName_.c_str(), applicationId_.c_str(),
                                 iconName_.c_str(), streamName_.c_str()};
    output_.reset(create(mixer_, identity));
}

void SoundEffects::cutPainted(int pixels)
{
    if (pixels <= 0 || soundSwitch() == SoundSwitch::Off) {
        return;
    }
    // Recorded before wake(), so that an output starting at once already has these pixels.
    events_.cutPainted(pixels);
    wake();
}

void SoundEffects::dripped(int pixels)
{
    if (pixels <= 0 || soundSwitch() == SoundSwitch::Off) {
        return;
    }
    events_.dripped(pixels);
    wake();
}

void SoundEffects::wake()
{
    prepare();
    if (output_) {
        output_->wake();
    }
}
