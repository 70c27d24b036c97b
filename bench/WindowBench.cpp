// The main window's costs that a user feels: one bleeding tick with every slot of the store
// dripping, screen update included, on a small and on a huge picture in the same window; and the
// time from creating the window to its first painted frame. Runs on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "engine/RandomSource.h"
#include "forms/Main.h"
#include "forms/VrellApplication.h"
#include "forms/WindowCanvas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <benchmark/benchmark.h>

namespace {

// Every draw answers 0: every dripping slot moves on every tick, the most a tick can paint.
class AlwaysDrip final : public RandomSource
{
public:
    std::uint32_t below(std::uint32_t) override { return 0; }
};

constexpr QSize kClient(400, 300);
constexpr int kDripLength = 1000;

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

void tickWithEverySlotDripping(benchmark::State &state)
{
    const QSize pictureSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    AlwaysDrip random;
    TfrmMain window(&random);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was never shown");
        return;
    }
    window.setClientSize(kClient);
    QCoreApplication::processEvents();
    if (pictureSize != kClient) {
        // A fixed frame keeps the picture larger than the window, as after opening a huge bitmap.
        window.setBorderStyle(TfrmMain::BorderStyle::bsSingle);
        window.picture().setHeight(pictureSize.height());
        window.picture().setWidth(pictureSize.width());
        window.repaintNow();
    }
    QCoreApplication::processEvents();
    if (window.clientSize() != kClient || window.picture().width() != pictureSize.width() ||
        window.picture().height() != pictureSize.height()) {
        state.SkipWithError("the window or the picture did not get its size");
        return;
    }

    QTimer *tmVrell = window.findChild<QTimer *>(QStringLiteral("tmVrell"));
    tmVrell->stop();
    CutPointStore &store = window.engine().store;
    PaintCounter counter;
    window.canvas()->installEventFilter(&counter);
    for (auto _ : state) {
        state.PauseTiming();
        fillStore(store);
        state.ResumeTiming();
        // The tick as the timer delivers it, then the paint of what it changed.
        QTimerEvent tick(tmVrell->timerId());
        QCoreApplication::sendEvent(tmVrell, &tick);
        QCoreApplication::sendPostedEvents();
    }
    window.canvas()->removeEventFilter(&counter);
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["paints_per_tick"] = static_cast<double>(counter.paints) / ticks;
    state.counters["pixels_per_tick"] = static_cast<double>(counter.pixels) / ticks;
}
BENCHMARK(tickWithEverySlotDripping)
    ->ArgNames({"width", "height"})
    ->Args({kClient.width(), kClient.height()})
    ->Args({8000, 8000})
    ->Unit(benchmark::kMicrosecond);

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
