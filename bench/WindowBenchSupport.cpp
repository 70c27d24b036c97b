#include "WindowBenchSupport.h"

#include "windows/Main.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kDripLength = 1000;
constexpr int kDripRowSpacing = 20;
// The main window's outer size when it opens, frame included.
constexpr QSize kDesignedOuterSize(414, 334);

} // namespace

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

void waitForWindowSystem(const QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    window.screen()->grabWindow(window.winId(), 0, 0, 1, 1);
}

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

void fillStore(CutPointStore &store, QSize area)
{
    for (int i = 1; i <= kUsableSlots; ++i) {
        store.cutX[i] = i % area.width();
        store.cutY[i] = (i / area.width()) * kDripRowSpacing;
        store.dripLeft[i] = kDripLength;
    }
}

void measureTicks(benchmark::State &state, TfrmMain &window, QWidget &canvas, QSize dripArea)
{
    QTimer *tmVrell = window.findChild<QTimer *>(QStringLiteral("tmVrell"));
    tmVrell->stop();
    CutPointStore &store = window.engine().store;
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    waitForWindowSystem(window);
    const double xServerBefore = xServerCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        fillStore(store, dripArea);
        state.ResumeTiming();
        // The tick as the timer delivers it, then the paint of what it changed.
        QTimerEvent tick(tmVrell->timerId());
        QCoreApplication::sendEvent(tmVrell, &tick);
        QCoreApplication::sendPostedEvents();
    }
    waitForWindowSystem(window);
    const double xServerAfter = xServerCpuSeconds();
    canvas.removeEventFilter(&counter);
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["paints_per_tick"] = static_cast<double>(counter.paints) / ticks;
    state.counters["pixels_per_tick"] = static_cast<double>(counter.pixels) / ticks;
    if (xServerBefore >= 0 && xServerAfter >= 0) {
        state.counters["x_server_us_per_tick"] = (xServerAfter - xServerBefore) * 1e6 / ticks;
    }
}

bool PaintCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        ++paints;
        for (const QRect &rect : static_cast<QPaintEvent *>(event)->region()) {
            pixels += qint64{rect.width()} * rect.height();
        }
    }
    return QObject::eventFilter(watched, event);
}
