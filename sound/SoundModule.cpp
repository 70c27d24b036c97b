/*
 * Settles which file holds the sound module, loads it and looks up its creating function. A chosen
 * name wins over a search that starts beside the executable. The first entry() call fixes the
 * result, null included, so a name set later changes nothing.
 */
#include "sound/SoundModule.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

const char *const kModuleName = "vrell-pulse.so";

// Empty means that no name was chosen, so fileName() searches.
std::string &chosenFileName()
{
    static std::string fileName;
    return fileName;
}

} // namespace

CreateSoundOutput *SoundModule::entry()
{
    static CreateSoundOutput *const entry = [] {
        const std::string file = fileName();
        // Loaded for good: the audio thread runs its code until the program ends. Its symbols stay
        // its own, so that libpulse's never meet anything of the program's.
        void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "Vrell: cannot load the sound module %s: %s; no sound\n",
                         file.c_str(), dlerror());
            return static_cast<CreateSoundOutput *>(nullptr);
        }
        auto *found =
            reinterpret_cast<CreateSoundOutput *>(dlsym(module, kCreateSoundOutputSymbol));
        if (!found) {
            std::fprintf(stderr, "Vrell: the sound module %s has no %s; no sound\n", file.c_str(),
                         kCreateSoundOutputSymbol);
        }
        return found;
    }();
    return entry;
}

std::string SoundModule::fileName()
{
    if (!chosenFileName().empty()) {
        return chosenFileName();
    }
    std::error_code error;
    // Resolves to the real executable, so starting the program through a symlink elsewhere still
    // finds the module beside it.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = program.parent_path() / kModuleName;
        if (std::filesystem::is_regular_file(beside, error)) {
            return beside.string();
        }
    }
#ifdef VRELL_MODULEDIR
    return std::string(VRELL_MODULEDIR "/") + kModuleName;
#else
    // If the link was unreadable, program is empty and this yields the bare module name, which
    // dlopen seeks in the library search path.
    return (program.parent_path() / kModuleName).string();
#endif
}

void SoundModule::setFileName(std::string fileName)
{
    chosenFileName() = std::move(fileName);
}
