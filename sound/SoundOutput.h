#pragma once

class SoundSource;

// How the program's stream is named to the sound server, and so in the desktop's volume control.
struct SoundIdentity
{
    const char *applicationName; // the program as the user knows it
    const char *applicationId;   // the program's desktop entry, without ".desktop"
    const char *iconName;        // the program's icon in the desktop's icon theme
    const char *streamName;      // what the stream plays
};

// The stream of the program's sound to the desktop's sound server, made by the sound module (a
// library of its own, loaded only when sound is first switched on, so that a program that stays
// silent never loads an audio library). It plays its source on an audio thread of its own, opens
// the stream only while something sounds and closes it after a second of silence.
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;

    // The user-interface thread's side: the source has news. Never waits: it only signals the
    // audio thread (one write of a counter), which then opens a stream if it has none.
    virtual void wake() = 0;

protected:
    SoundOutput() = default;
    SoundOutput(const SoundOutput &) = default;
    SoundOutput &operator=(const SoundOutput &) = default;
};

// The sound module's one entry point, looked up by name: starts the audio thread for source,
// which must outlive the output. Null when that failed; the module has then said why on standard
// error.
using CreateSoundOutput = SoundOutput *(SoundSource &source, const SoundIdentity &identity);
inline constexpr const char *kCreateSoundOutputSymbol = "vrellCreateSoundOutput";
