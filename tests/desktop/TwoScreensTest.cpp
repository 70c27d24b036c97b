// The desktop command where the desktop has two screens of different sizes side by side, 1280 x 800
// and 1024 x 768 of the compositor's pixels: the portal's screenshot spans both, with transparent
// pixels where no screen lies. The main window's screen, and nothing else, becomes the desktop
// being cut, full screen on that screen, pixel for pixel; a screenshot of another size is refused
// with both sizes in the message. The save dialog over the full-screen view gets the keyboard.
#include "Patience.h"
#include "StandInPortal.h"
#include "TestPattern.h"
#include "TypedName.h"
#include "tests/files/BitmapFolder.h"
#include "windows/Desktop.h"
#include "windows/ErrorGuard.h"
#include "windows/Main.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A screen's place in the screenshot: its place on the desktop in device pixels.
QRect devicePlace(const QScreen *screen, QPoint desktopOrigin)
{
    const qreal ratio = screen->devicePixelRatio();
    const QRect place = screen->geometry().translated(-desktopOrigin);
    return {static_cast<int>(std::lround(place.x() * ratio)),
            static_cast<int>(std::lround(place.y() * ratio)),
            static_cast<int>(std::lround(place.width() * ratio)),
            static_cast<int>(std::lround(place.height() * ratio))};
}

class TwoScreens : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        window = std::make_unique<TfrmMain>();
        ErrorGuard::setReporter([this](const QString &message) { messages << message; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
        ASSERT_TRUE(portal.isRegistered());
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
    }

    // The portal's screenshot of both screens: each shows the test pattern where it lies, and
    // nothing is there between them. Of size, if given, instead of the desktop's.
    QImage desktopScreenshot(QSize size = {}) const
    {
        QRect desktop;
        for (const QScreen *screen : QGuiApplication::screens()) {
            desktop |= screen->geometry();
        }
        const qreal ratio = window->screen()->devicePixelRatio();
        const QSize whole = size.isValid()
                                ? size
                                : QSize(static_cast<int>(std::lround(desktop.width() * ratio)),
                                        static_cast<int>(std::lround(desktop.height() * ratio)));
        QImage screenshot(whole, QImage::Format_ARGB32);
        screenshot.fill(Qt::transparent);
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect place = devicePlace(screen, desktop.topLeft()) & screenshot.rect();
            for (int y = place.top(); y <= place.bottom(); ++y) {
                for (int x = place.left(); x <= place.right(); ++x) {
                    screenshot.setPixel(x, y, testPatternPixel(x, y));
                }
            }
        }
        return screenshot;
    }

    void answerWith(const QImage &screenshot)
    {
        const QString fileName = folder.path(QStringLiteral("Screenshot.png"));
        ASSERT_TRUE(screenshot.save(fileName, "PNG"));
        portal.answerWith(StandInPortal::Answer::Screenshot,
                          QUrl::fromLocalFile(fileName).toString());
    }

    // Chooses the command and waits until the capture is over, its error box included.
    TfrmDesktop *chooseDesktop()
    {
        window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isCapturingDesktop(); }, kPatience));
        QCoreApplication::processEvents();
        TfrmDesktop *view = window->desktopView();
        if (view && !QTest::qWaitForWindowExposed(view, kPatience)) {
            return nullptr;
        }
        return view;
    }

    StandInPortal portal;
    std::unique_ptr<TfrmMain> window;
    QStringList messages;
    BitmapFolder folder;
};

TEST_F(TwoScreens, OnlyTheMainWindowsScreenBecomesTheDesktopFullScreenOnIt)
{
    const QImage screenshot = desktopScreenshot();
    answerWith(screenshot);
    QScreen *screen = window->screen();
    QRect desktop;
    for (const QScreen *each : QGuiApplication::screens()) {
        desktop |= each->geometry();
    }

    TfrmDesktop *view = chooseDesktop();
    ASSERT_TRUE(messages.isEmpty()) << messages.front().toStdString();
    ASSERT_NE(view, nullptr);
    const QImage expected = screenshot.copy(devicePlace(screen, desktop.topLeft()))
                                .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), expected);
    EXPECT_EQ(view->screen(), screen);
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->geometry() == screen->geometry(); }, kPatience))
        << view->geometry().width() << " x " << view->geometry().height();

    window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->desktopView(), nullptr);
}

TEST_F(TwoScreens, ScreenshotOfAnotherSizeThanTheScreensIsRefusedWithBothSizes)
{
    const QImage whole = desktopScreenshot();
    answerWith(desktopScreenshot(QSize(whole.width() - 304, whole.height())));
    const QImage before = BitmapFolder::imageOf(window->picture());

    EXPECT_EQ(chooseDesktop(), nullptr);
    EXPECT_EQ(
        messages,
        QStringList{QStringLiteral("画面を取り込めませんでした: デスクトップポータルの画像の"
                                   "大きさ %1 x %2 が、画面の並びの大きさ %3 x %2 と合いません")
                        .arg(whole.width() - 304)
                        .arg(whole.height())
                        .arg(whole.width())});
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), before);
}

TEST_F(TwoScreens, SaveDialogOverTheDesktopTakesWhatIsTyped)
{
    answerWith(desktopScreenshot());
    TfrmDesktop *view = chooseDesktop();
    ASSERT_NE(view, nullptr);
    // The keys that open the dialog reach the view only while it has the keyboard.
    ASSERT_TRUE(QTest::qWaitFor(
        [view] { return QGuiApplication::focusWindow() == view->windowHandle(); }, kPatience));
    // The program's own dialog, as the user gets it.
    window->setFileDialogs(nullptr, nullptr);
    EXPECT_EQ(nameTypedIntoSaveDialog(QStringLiteral("carved")), QStringLiteral("carved"));
    EXPECT_EQ(window->desktopView(), view);
}

} // namespace
