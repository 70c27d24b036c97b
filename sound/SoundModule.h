#pragma once

#include "sound/SoundOutput.h"

#include <string>

// The sound module, vrell-pulse.so: the stream to the sound server with the audio library behind
// it (libpulse, and what it loads: D-Bus, libsndfile and a dozen codecs). It is loaded only when
// the first sound is to be made, so that a program with sound off never maps any of it.
namespace SoundModule {

// The module's entry point, loading the module on the first call. Null when it cannot be loaded,
// which is said once on standard error; later calls do not try again.
CreateSoundOutput *entry();

// Where the module is looked for: beside the running program, as in the build folder, and else
// where `cmake --install` puts it. Tests and benchmarks, which run elsewhere, name the module of
// their build instead, before the first sound.
std::string fileName();
void setFileName(std::string fileName);

} // namespace SoundModule
