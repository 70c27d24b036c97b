#pragma once

#include "engine/CutPointStore.h"
#include "engine/RandomSource.h"

#include <QEvent>
#include <QObject>
#include <QSize>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>

class QWidget;
class TfrmMain;

// What the benchmarks of the program's windows share: scripted draws, the window shown as the
// user sees it, the X server's share of the work, and the paints a widget receives.

// Every draw answers 0: every dripping slot moves on every tick, the most a tick can paint.
class AlwaysDrip final : public RandomSource
{
public:
    std::uint32_t below(std::uint32_t) override { return 0; }
};

// The same draws in every run: each dripping slot moves on one tick in three, as in the program.
class FixedSeedRandom final : public RandomSource
{
public:
    std::uint32_t below(std::uint32_t bound) override
    {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(engine_);
    }

private:
    std::mt19937 engine_{20240601};
};

// The CPU time, user and system, that the X server named by VRELL_X_SERVER_PID has used so far, in
// seconds; negative when none is named or it cannot be read.
double xServerCpuSeconds();

// Waits until the window system has done everything asked of it so far: a grab is answered only
// after every earlier request.
void waitForWindowSystem(const QWidget &window);

// Shows the window and waits until the window manager has framed it and it stands at its designed
// outer size, so that nothing the window manager still does moves or resizes it during the
// measurement. False when that never happens.
bool showFramed(TfrmMain &window);

// Gives the window this client size and waits until the window manager has agreed to it. The
// window manager's late answer to an earlier resize can undo it, so it is asked again until it
// holds.
bool resizeClient(TfrmMain &window, QSize size);

// Fills every usable slot with a long drip in the top-left of area: a row of drips every 20 pixels,
// one in each column.
void fillStore(CutPointStore &store, QSize area);

// Ticks as the timer delivers them, each followed by the paint of what it changed on canvas, the
// store refilled with drips in the top-left of dripArea before every tick. Counts the paints and
// their pixels, and with VRELL_X_SERVER_PID the X server's CPU time, per tick.
void measureTicks(benchmark::State &state, TfrmMain &window, QWidget &canvas, QSize dripArea);

// Counts the paints a widget receives and the pixels they cover.
class PaintCounter : public QObject
{
public:
    std::int64_t paints = 0;
    std::int64_t pixels = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
