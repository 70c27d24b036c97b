#pragma once

#include "core/PaintTarget.h"
#include "engine/CutPointStore.h"

#include <array>
#include <cstdint>

class RandomSource;

// The two knife cursors: at rest, and pressed into the picture while cutting.
enum class Knife
{
    Resting = 1,
    Pressed = 2,
};

// The steps of cutting and bleeding that only a window can take. The engine calls them at their
// places among its own steps; without a window they are skipped.
class CutWindow
{
public:
    virtual ~CutWindow() = default;

    virtual void setKnife(Knife knife) = 0;
    // Keep mouse moves and releases coming while the pointer is outside the window.
    virtual void captureMouse() = 0;
    // A pixel with drip steps to go has been recorded: ticks are needed again, if they had stopped.
    virtual void startBleeding() = 0;
    // A tick found no slot dripping. Until the next dripping pixel is recorded every tick would
    // draw and paint nothing, so the ticks may stop.
    virtual void stopBleeding() = 0;

protected:
    CutWindow() = default;
    CutWindow(const CutWindow &) = default;
    CutWindow &operator=(const CutWindow &) = default;
};

// Cutting and bleeding: presses, moves, releases and timer ticks go in; recorded slots and painted
// pixels come out. Every pixel goes to the window's paint target first and then to the picture's.
// Needs no window, so tests feed it events directly.
class CutEngine
{
public:
    explicit CutEngine(RandomSource &random);

    CutPointStore store;

    // Any of these may be null: its steps are then skipped. None is owned.
    void setWindow(CutWindow *window) { window_ = window; }
    void setWindowTarget(PaintTarget *target) { windowTarget_ = target; }
    void setPictureTarget(PaintTarget *target) { pictureTarget_ = target; }

    RandomSource &random() { return random_; }

    // A press of any button at (x, y): anchor the cut there and start cutting. Paints nothing.
    void FormMouseDown(int x, int y);
    // While cutting, trace the line from the current point to (x, y), the end excluded.
    void FormMouseMove(int x, int y);
    // A release of any button ends the cut.
    void FormMouseUp();
    // One traced pixel: record it, then paint it on the window and on the picture.
    void CutPointProc(int x, int y);
    // One bleeding tick: each dripping slot moves one pixel down with probability one in three.
    // A tick that finds no slot dripping tells the window that the ticks may stop.
    void tmVrellTimer();

    // How many pixels every cut so far has traced, and how many moved down in the latest tick:
    // what the sound of the knife and of the drips follows.
    std::uint64_t cutPixelCount() const { return cutPixelCount_; }
    int dripsInLastTick() const { return dripsInLastTick_; }

private:
    void paint(int x, int y);

    RandomSource &random_;
    CutWindow *window_ = nullptr;
    PaintTarget *windowTarget_ = nullptr;
    PaintTarget *pictureTarget_ = nullptr;
    std::array<int, kSlotCount> moving_{}; // the slots that move in this tick, in order
    std::uint64_t cutPixelCount_ = 0;
    int dripsInLastTick_ = 0;
};
