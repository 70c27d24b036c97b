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

#include "app/VrellApplication.h"
#include "engine/RandomSource.h"
#include "picture/Picture.h"
#include "tests/support/ScriptedFileDialog.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPaintEvent>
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
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr QSize kClient(400, 300);
constexpr int kDripLength = 1000;
// The main window's outer size when it opens, frame included.
constexpr QSize kDesignedOuterSize(414, 334);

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
double xServerCpuSeconds()
{
    const QByteArray pid = qgetenv("VRELL_X_SERVER_PID");
    if (pid.isEmpty()) {
        return -1;
    }
    std::ifstream stat("/proc/" + pid.toStdString() + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
        return -1;
    }
    // Fields 14 and 15 are utime and stime; the command name in field 2 may hold spaces, so the
    // count starts after its closing parenthesis, at field 3.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits until the window system has done everything asked of it so far: a grab is answered only
// after every earlier request.
void waitForWindowSystem(const QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    window.screen()->grabWindow(window.winId(), 0, 0, 1, 1);
}

// Shows the window and waits until the window manager has framed it and it stands at its designed
// outer size, so that nothing the window manager still does moves or resizes it during the
// measurement. False when that never happens.
bool showFramed(TfrmMain &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    // The offscreen platform frames no window. Until the frame is there, the window's own size
    // may happen to equal the designed outer size, and the window takes the size that leaves room
    // for the frame only once it knows the frame.
    const bool framed =
        QGuiApplication::platformName() == u"offscreen" || QTest::qWaitFor([&window] {
            return !window.windowHandle()->frameMargins().isNull() &&
                   window.frameGeometry().size() == kDesignedOuterSize;
        });
    waitForWindowSystem(window);
    return framed;
}

// Gives the window this client size and waits until the window manager has agreed to it. The
// window manager's late answer to an earlier resize can undo it, so it is asked again until it
// holds.
bool resizeClient(TfrmMain &window, QSize size)
{
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (window.clientSize() != size) {
            window.setClientSize(size);
        }
        waitForWindowSystem(window);
        QTest::qWait(100);
        if (window.clientSize() == size) {
            return true;
        }
    }
    return false;
}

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

// Fills every usable slot with a drip spread over the client area: ten columns of drips a row.
void fillStore(CutPointStore &store)
{
    for (int i = 1; i <= kUsableSlots; ++i) {
        store.cutX[i] = i % kClient.width();
        store.cutY[i] = (i / kClient.width()) * 20;
        store.dripLeft[i] = kDripLength;
    }
}

// Counts the paints the client area receives and the pixels they cover.
class PaintCounter : public QObject
{
public:
    std::int64_t paints = 0;
    std::int64_t pixels = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region()) {
                pixels += qint64{rect.width()} * rect.height();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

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

    QTimer *tmVrell = window.findChild<QTimer *>(QStringLiteral("tmVrell"));
    tmVrell->stop();
    CutPointStore &store = window.engine().store;
    PaintCounter counter;
    window.canvas()->installEventFilter(&counter);
    waitForWindowSystem(window);
    const double xServerBefore = xServerCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        fillStore(store);
        state.ResumeTiming();
        // The tick as the timer delivers it, then the paint of what it changed.
        QTimerEvent tick(tmVrell->timerId());
        QCoreApplication::sendEvent(tmVrell, &tick);
        QCoreApplication::sendPostedEvents();
    }
    waitForWindowSystem(window);
    const double xServerAfter = xServerCpuSeconds();
    window.canvas()->removeEventFilter(&counter);
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["paints_per_tick"] = static_cast<double>(counter.paints) / ticks;
    state.counters["pixels_per_tick"] = static_cast<double>(counter.pixels) / ticks;
    if (xServerBefore >= 0 && xServerAfter >= 0) {
        state.counters["x_server_us_per_tick"] = (xServerAfter - xServerBefore) * 1e6 / ticks;
    }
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
        picture.saveToFile(QFile::encodeName(fileName).toStdString());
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
    VrellApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
