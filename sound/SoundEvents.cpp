#include "sound/SoundEvents.h"

#include <algorithm>

namespace {

constexpr int kTickShift = 32;
constexpr std::uint64_t kDripsMask = 0xffffffffu;

} // namespace

void SoundEvents::setSwitch(SoundSwitch soundSwitch)
{
    on_.store(soundSwitch == SoundSwitch::On);
}

void SoundEvents::cutPainted(int pixels)
{
    cutPixelsWritten_ += static_cast<std::uint64_t>(std::max(pixels, 0));
    // Sequentially consistent, as every store here: the audio thread decides to close its stream
    // only after it saw no new count, and the user-interface thread wakes it only after it stored
    // one, so that one of them always sees the other.
    cutPixels_.store(cutPixelsWritten_);
}

void SoundEvents::dripped(int pixels)
{
    ++ticksWritten_;
    tick_.store((std::uint64_t{ticksWritten_} << kTickShift) |
                static_cast<std::uint32_t>(std::max(pixels, 0)));
}

SoundSwitch SoundEvents::soundSwitch() const
{
    return on_.load() ? SoundSwitch::On : SoundSwitch::Off;
}

SoundEvents::Counts SoundEvents::counts() const
{
    const std::uint64_t tick = tick_.load();
    return {cutPixels_.load(), static_cast<std::uint32_t>(tick >> kTickShift),
            static_cast<std::uint32_t>(tick & kDripsMask)};
}
