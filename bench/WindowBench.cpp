// The main window's costs that a user feels: one bleeding tick, screen update included, with every
// slot of the store dripping on a small and on a huge picture in the same window, and with about
// 4000 drips at their real pace; opening a huge bitmap through the Open command; and the time
// from creating the window to its first painted frame. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise; under a real X server (QT_QPA_PLATFORM=xcb) the screen updates
// cost the server as well, and with VRELL_X_SERVER_PID naming the server's process the tick
// benchmarks report its CPU time too.
//
// openBigPicture reports the process's peak memory, which only means something when it runs
// alone: --benchmark_filter=openBigPicture.

#include "WindowBenchSupport.h"
#include "app/VrellApplication.h"
#include "bmp/BitmapFile.h"
#include "engine/RandomSource.h"
#include "picture/Picture.h"
#include "tests/support/PrivateConfiguration.h"
#include "tests/support/ScriptedFileDialog.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

constexpr QSize kClient(400, 300);

// The process's peak resident memory so far, in MiB.
double peakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Ticks as the timer delivers them, each followed by the paint of what it changed, on a window of
// kClient with a picture of pictureSize, the store refilled before every tick.
void runTicks(benchmark::State &state, RandomSource &random, QSize pictureSize)
{
    TfrmMain window(&random);
    if (!showFramed(window)) {
        state.SkipWithError("the window was never shown");
        return;
    }
    const bool sized = resizeClient(window, kClient);
    if (pictureSize != kClient) {
        // A fixed frame keeps the picture larger than the window, as after opening a huge bitmap.
        window.setBorderStyle(TfrmMain::BorderStyle::bsSingle);
        window.picture().setHeight(pictureSize.height());
        window.picture().setWidth(pictureSize.width());
        window.repaintNow();
    }
    QCoreApplication::processEvents();
    if (!sized || window.picture().width() != pictureSize.width() ||
        window.picture().height() != pictureSize.height()) {
        const QSize client = window.clientSize();
        state.SkipWithError(QStringLiteral("the window or the picture did not get its size: "
                                           "client %1 x %2, picture %3 x %4")
                                .arg(client.width())
                                .arg(client.height())
                                .arg(window.picture().width())
                                .arg(window.picture().height())
                                .toUtf8()
                                .constData());
        return;
    }

    measureTicks(state, window, *window.canvas(), kClient);
}

void tickWithEverySlotDripping(benchmark::State &state)
{
    AlwaysDrip random;
    runTicks(state, random,
             QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}
BENCHMARK(tickWithEverySlotDripping)
    ->ArgNames({"width", "height"})
    ->Args({kClient.width(), kClient.height()})
    ->Args({8000, 8000})
    ->Unit(benchmark::kMicrosecond);

// About 4000 drips under way, each moving on one tick in three: some 1365 pixels a tick. The CPU
// column is the whole program's; x_server_us_per_tick is the server's share.
void tickWithFourThousandDrips(benchmark::State &state)
{
    FixedSeedRandom random;
    runTicks(state, random, kClient);
}
BENCHMARK(tickWithFourThousandDrips)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->MinTime(3);

// Open with a huge bitmap, from the moment its dialog is confirmed to the picture on the screen,
// as the Open command runs it; the window starts at its designed size.
void openBigPicture(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("big.bmp"));
    {
        Picture picture;
        picture.setHeight(side);
        picture.setWidth(side);
        for (int y = 0; y < side; y += 7) {
            for (int x = y % 5; x < side; x += 5) {
                picture.setPixel(x, y, colorFromRgb(static_cast<std::uint8_t>(x), 0, 100));
            }
        }
        saveBitmapFile(picture, QFile::encodeName(fileName).toStdString());
    }
    PaintCounter counter;
    for (auto _ : state) {
        state.PauseTiming();
        {
            AlwaysDrip random;
            ScriptedFileDialog openDialog;
            openDialog.confirm(fileName);
            TfrmMain window(&random);
            window.setFileDialogs(&openDialog, nullptr);
            if (!showFramed(window)) {
                state.SkipWithError("the window was never shown");
                return;
            }
            window.canvas()->installEventFilter(&counter);
            state.ResumeTiming();
            window.findChild<QAction *>(QStringLiteral("mnOpen"))->trigger();
            QCoreApplication::processEvents();
            waitForWindowSystem(window);
            state.PauseTiming();
            window.canvas()->removeEventFilter(&counter);
            if (window.picture().width() != side || window.clientSize() != QSize(side, side)) {
                state.SkipWithError("the picture was not opened at its size");
                return;
            }
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const auto opens = static_cast<double>(state.iterations());
    state.counters["paints_per_open"] = static_cast<double>(counter.paints) / opens;
    state.counters["pixels_per_open"] = static_cast<double>(counter.pixels) / opens;
    state.counters["peak_MiB"] = peakMemoryMiB();
    state.counters["pixels_MiB"] = double(side) * side * 4 / (1024 * 1024);
}
BENCHMARK(openBigPicture)
    ->ArgName("side")
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Notes when the client area has been painted for the first time.
class FirstFrame : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void startUpToFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        AlwaysDrip random;
        FirstFrame firstFrame;
        TfrmMain window(&random);
        window.canvas()->installEventFilter(&firstFrame);
        window.show();
        while (!firstFrame.painted) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.PauseTiming();
        window.canvas()->removeEventFilter(&firstFrame);
        window.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(startUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    // The benchmarks' windows start from the starting settings, not from the user's.
    const PrivateConfiguration configuration;
    VrellApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
