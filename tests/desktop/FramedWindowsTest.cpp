// The program's windows in a real window manager's frames.
#include "Patience.h"
#include "X11Frames.h"
#include "tests/support/EventCounter.h"
#include "windows/Main.h"
#include "windows/Version.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failure messages show rectangles as x,y w x h.
void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace {

// The main window at its designed place and outer size, once the window manager has framed it.
class FramedMainWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMain>();
        window->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return X11Frames::isFramed(*window) &&
                       X11Frames::outerFrame(*window) == QRect(192, 107, 414, 334);
            },
            kPatience))
            << testing::PrintToString(X11Frames::outerFrame(*window)) << " margins "
            << (window->windowHandle() ? window->windowHandle()->frameMargins().left() : -1) << ','
            << (window->windowHandle() ? window->windowHandle()->frameMargins().top() : -1);
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Chooses Help, version, and waits until the window manager has framed the version window.
    TfrmVersion *openVersion()
    {
        window->findChild<QAction *>(QStringLiteral("mnAbout"))->trigger();
        TfrmVersion *version = frmVersion;
        if (version &&
            !QTest::qWaitFor([version] { return X11Frames::isFramed(*version); }, kPatience)) {
            return nullptr;
        }
        return version;
    }

    std::unique_ptr<TfrmMain> window;
};

TEST_F(FramedMainWindow, VersionWindowsFrameIsCentredOverTheMainWindowsFrame)
{
    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());
    const QRect main = X11Frames::outerFrame(*window);
    // Where the two real frames put it: the window manager's frame of the version window is known
    // only once the window is up, so it may take one more move to get there.
    const auto centred = [&] {
        const QRect own = X11Frames::outerFrame(*version);
        return own.topLeft() == TfrmVersion::mainFormCenter(main, own.size());
    };
    EXPECT_TRUE(QTest::qWaitFor(centred, kPatience))
        << "main " << testing::PrintToString(main) << ", version "
        << testing::PrintToString(X11Frames::outerFrame(*version));
    version->btnOKClick();
}

TEST_F(FramedMainWindow, WindowManagersCloseOfTheWaitingMainWindowIsRefused)
{
    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());
    const EventCounter closes(window.get(), QEvent::Close);

    X11Frames::askWindowManagerToClose(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closes.count() == 1; }, kPatience));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(version->isVisible());

    // Once the version window is gone, the same request closes the main window.
    version->btnOKClick();
    X11Frames::askWindowManagerToClose(*window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kPatience));
}

} // namespace
