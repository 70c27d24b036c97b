// The desktop command's costs that a user feels, under a real X server with a window manager
// (QT_QPA_PLATFORM=xcb): the time from the command to its full-screen window painted on the
// screen, and the bleeding of about 4000 drips there against the same drips in the start-up window.
// The screen is the X server's, so its size is chosen where the server starts:
//
//   Xvfb :7 -screen 0 1920x1080x24 & DISPLAY=:7 openbox &
//   DISPLAY=:7 QT_QPA_PLATFORM=xcb VRELL_X_SERVER_PID=$(pgrep -n Xvfb)
//   build-bench/bench/desktop_bench
//
// commandToFullScreenView reports the median of its runs; the tick benchmarks report the
// program's CPU time per tick, and with VRELL_X_SERVER_PID the server's (x_server_us_per_tick).

#include "WindowBenchSupport.h"
#include "app/VrellApplication.h"
#include "tests/support/PrivateConfiguration.h"
#include "windows/Desktop.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// How long the benchmark waits for the window system before it gives up, in milliseconds.
constexpr int kPatience = 30000;
// How long the screen is left to settle between runs, in milliseconds: the window manager's
// frames and the other programs' redraws of the run before are over by then.
constexpr int kSettleTime = 300;

// Runs events until done() holds; false when it never does.
template <typename Done>
bool waitUntil(Done done)
{
    const QDeadlineTimer deadline(kPatience);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Chooses the desktop command and waits until its full-screen window has been painted and the X
// server has put what was painted on the screen. False when that never happens.
bool enterDesktop(TfrmMain &window)
{
    window.findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
    if (!waitUntil([&window] { return window.desktopView() != nullptr; })) {
        return false;
    }
    WindowCanvas *canvas = window.desktopView()->canvas();
    PaintCounter painted;
    canvas->installEventFilter(&painted);
    const bool shown = waitUntil([&painted] { return painted.paints > 0; });
    canvas->removeEventFilter(&painted);
    waitForWindowSystem(*window.desktopView());
    return shown;
}

void commandToFullScreenView(benchmark::State &state)
{
    std::vector<double> runs;
    QSize screen;
    for (auto _ : state) {
        AlwaysDrip random;
        auto window = std::make_unique<TfrmMain>(&random);
        if (!showFramed(*window)) {
            state.SkipWithError("the main window was never shown");
            return;
        }
        QTest::qWait(kSettleTime);
        screen = window->screen()->size() * window->screen()->devicePixelRatio();
        const auto start = std::chrono::steady_clock::now();
        if (!enterDesktop(*window)) {
            state.SkipWithError("the full-screen window was never shown");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        runs.push_back(took.count() * 1e3);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(kSettleTime);
    }
    std::sort(runs.begin(), runs.end());
    state.counters["median_ms"] = runs[runs.size() / 2];
    state.counters["slowest_ms"] = runs.back();
    state.counters["screen_width"] = screen.width();
    state.counters["screen_height"] = screen.height();
}
BENCHMARK(commandToFullScreenView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// About 4000 drips under way, each moving on one tick in three, where they lie in the start-up
// window's client area: first in that window, then on the full-screen window of the desktop.
void tickWithFourThousandDrips(benchmark::State &state, bool onTheDesktop)
{
    FixedSeedRandom random;
    TfrmMain window(&random);
    if (!showFramed(window)) {
        state.SkipWithError("the main window was never shown");
        return;
    }
    const QSize startUpClient = window.clientSize();
    if (!onTheDesktop) {
        measureTicks(state, window, *window.canvas(), startUpClient);
        return;
    }
    if (!enterDesktop(window)) {
        state.SkipWithError("the full-screen window was never shown");
        return;
    }
    measureTicks(state, window, *window.desktopView()->canvas(), startUpClient);
}
BENCHMARK_CAPTURE(tickWithFourThousandDrips, inTheStartUpWindow, false)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->MinTime(3);
BENCHMARK_CAPTURE(tickWithFourThousandDrips, onTheDesktop, true)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The benchmarks' windows start from the starting settings, not from the user's.
    const PrivateConfiguration configuration;
    VrellApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
