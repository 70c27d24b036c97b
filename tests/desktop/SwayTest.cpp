// The desktop command on a wlroots compositor, which keeps the keyboard with a full-screen window
// when another window of the program appears over it, unless the program hands the keyboard on:
// the save dialog over the desktop being cut must get what is typed.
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
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DesktopOnWlroots, SaveDialogOverTheDesktopTakesWhatIsTyped)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    QStringList messages;
    ErrorGuard::setReporter([&messages](const QString &message) { messages << message; });
    auto window = std::make_unique<TfrmMain>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));

    const qreal ratio = window->screen()->devicePixelRatio();
    QImage screenshot(window->screen()->geometry().size() * ratio, QImage::Format_RGB32);
    for (int y = 0; y < screenshot.height(); ++y) {
        for (int x = 0; x < screenshot.width(); ++x) {
            screenshot.setPixel(x, y, testPatternPixel(x, y));
        }
    }
    BitmapFolder folder;
    const QString fileName = folder.path(QStringLiteral("Screenshot.png"));
    ASSERT_TRUE(screenshot.save(fileName, "PNG"));
    portal.answerWith(StandInPortal::Answer::Screenshot, QUrl::fromLocalFile(fileName).toString());

    window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->desktopView() != nullptr; }, kPatience))
        << messages.join(u'\n').toStdString();
    TfrmDesktop *view = window->desktopView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kPatience));
    // The keys that open the dialog reach the view only while it has the keyboard.
    ASSERT_TRUE(QTest::qWaitFor(
        [view] { return QGuiApplication::focusWindow() == view->windowHandle(); }, kPatience));

    window->setFileDialogs(nullptr, nullptr);
    EXPECT_EQ(nameTypedIntoSaveDialog(QStringLiteral("carved"), Keyboard::Wayland),
              QStringLiteral("carved"));
    EXPECT_EQ(window->desktopView(), view);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
}

} // namespace
