#pragma once

#include <atomic>
#include <cstdint>

// Whether the program makes sound at all.
enum class SoundSwitch
{
    Off,
    On,
};

// What the user-interface thread tells the audio thread: whether sound is on, how many pixels the
// knife has cut so far, and how many pixels dripped in the latest bleeding tick. Each is one
// atomic word that the user-interface thread alone writes and the audio thread only reads, so
// neither thread ever waits for the other, and a word is never seen half written.
class SoundEvents
{
public:
    // The counts as the audio thread reads them. Ticks are counted, so that a reader that missed
    // one knows; the drips are the latest tick's.
    struct Counts
    {
        std::uint64_t cutPixels = 0;
        std::uint32_t ticks = 0;
        std::uint32_t drips = 0;
        friend bool operator==(const Counts &, const Counts &) = default;
    };

    // The user-interface thread's side.
    void setSwitch(SoundSwitch soundSwitch);
    // A mouse move cut this many pixels.
    void cutPainted(int pixels);
    // A bleeding tick moved this many pixels down.
    void dripped(int pixels);

    // Either side.
    SoundSwitch soundSwitch() const;

    // The audio thread's side.
    Counts counts() const;

private:
    std::atomic<bool> on_{false};
    std::atomic<std::uint64_t> cutPixels_{0};
    // The tick count in the high half, that tick's drips in the low half: one word, so that the
    // reader never pairs a tick with another tick's drips.
    std::atomic<std::uint64_t> tick_{0};
    // The writer's own copies, so that it never reads back what it wrote.
    std::uint64_t cutPixelsWritten_ = 0;
    std::uint32_t ticksWritten_ = 0;
};
