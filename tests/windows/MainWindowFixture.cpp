#include "tests/windows/MainWindowFixture.h"

#include "windows/LastingSettings.h"
#include "windows/WindowCanvas.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <chrono>

void MainWindowFixture::SetUp()
{
    // Every test starts as a first start, whatever the tests before it chose.
    QFile::remove(LastingSettings::fileName());
    start();
}

void MainWindowFixture::restart()
{
    window.reset();
    start();
}

void MainWindowFixture::start()
{
    window = std::make_unique<TfrmMain>(&random);
    window->setFileDialogs(&openDialog, &saveDialog);
    // Only the test's own ticks may draw from the script: the timer keeps running, but never
    // fires by itself during a test, however slowly the machine runs it.
    bleedTimer()->setInterval(std::chrono::hours(1));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showPending();
}

void MainWindowFixture::TearDown()
{
    window.reset();
    EXPECT_EQ(random.remaining(), 0u) << "scripted draws left over";
}

void MainWindowFixture::press(QPoint client, Qt::MouseButton button)
{
    QTest::mousePress(window->windowHandle(), button, {},
                      window->canvas()->mapTo(window.get(), client));
}

void MainWindowFixture::move(QPoint client)
{
    QTest::mouseMove(window->windowHandle(), window->canvas()->mapTo(window.get(), client));
}

void MainWindowFixture::release(QPoint client, Qt::MouseButton button)
{
    QTest::mouseRelease(window->windowHandle(), button, {},
                        window->canvas()->mapTo(window.get(), client));
}

void MainWindowFixture::drag(std::initializer_list<QPoint> path, int dripLength)
{
    QPoint from = *path.begin();
    press(from);
    for (const QPoint to : path) {
        // A traced line has as many pixels as its longer side, each drawing its drip length.
        const int pixels = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        random.push(static_cast<std::uint32_t>(dripLength - 1), static_cast<std::size_t>(pixels));
        move(to);
        from = to;
    }
    release(from);
}

void MainWindowFixture::tick()
{
    // A stopped timer sends no ticks.
    if (!bleedTimer()->isActive()) {
        return;
    }
    QTimerEvent event(bleedTimer()->timerId());
    QCoreApplication::sendEvent(bleedTimer(), &event);
}

QTimer *MainWindowFixture::bleedTimer() const
{
    return window->findChild<QTimer *>(QStringLiteral("tmVrell"));
}

void MainWindowFixture::showPending()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

QImage MainWindowFixture::shown() const
{
    const WindowCanvas *canvas = window->canvas();
    const QPoint origin = canvas->mapTo(window.get(), QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), origin.x(), origin.y(), canvas->width(), canvas->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
