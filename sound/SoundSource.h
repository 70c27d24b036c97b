#pragma once

#include <cstddef>

// What a stream to the sound server plays: the program's sound, mixed on demand. Every method is
// called on the audio thread alone.
class SoundSource
{
public:
    // What a mix held.
    enum class Mix
    {
        // Something sounded, or is still dying away.
        Sounding,
        // Only silence, and nothing is left to die away.
        Silent,
        // Sound is switched off: only silence until it is switched on again.
        SwitchedOff,
    };

    virtual ~SoundSource() = default;

    // Whether something new asks to be heard since the last mix: a stream should be opened.
    virtual bool hasNews() const = 0;
    // Forgets what asked to be heard without sounding it, for when it cannot be heard: a cut that
    // the server missed must not sound late, when the server comes back.
    virtual void dropNews() = 0;
    // Mixes the next frames of sound into samples, one channel of floats.
    virtual Mix mix(float *samples, std::size_t frames) = 0;

protected:
    SoundSource() = default;
    SoundSource(const SoundSource &) = default;
    SoundSource &operator=(const SoundSource &) = default;
};
