// The desktop command on Wayland, where a client may not read the screen: it asks the desktop
// portal, which answers with a file, refuses, fails, or is not there at all. A stand-in portal on
// the tests' own session bus answers.
#include "Patience.h"
#include "StandInPortal.h"
#include "TestPattern.h"
#include "capture/PortalScreenshot.h"
#include "tests/files/BitmapFolder.h"
#include "tests/support/RowName.h"
#include "windows/Desktop.h"
#include "windows/ErrorGuard.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace {

class DesktopThroughPortal : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMain>();
        ErrorGuard::setReporter([this](const QString &message) { messages << message; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
        pictureBefore = BitmapFolder::imageOf(window->picture());
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
    }

    // Chooses the command and waits until the capture is over, its error box included.
    void chooseDesktop()
    {
        window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isCapturingDesktop(); }, kPatience));
        QCoreApplication::processEvents();
    }

    // The screen's size in the program's pixels, which at scale 1 are the compositor's.
    QSize screenSize() const { return window->screen()->geometry().size(); }

    std::unique_ptr<TfrmMain> window;
    QImage pictureBefore;
    QStringList messages;
    BitmapFolder folder;
};

TEST_F(DesktopThroughPortal, ScreenshotBecomesTheDesktopOverTheWholeScreen)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    QImage screenshot(screenSize(), QImage::Format_RGB32);
    for (int y = 0; y < screenshot.height(); ++y) {
        for (int x = 0; x < screenshot.width(); ++x) {
            screenshot.setPixel(x, y, testPatternPixel(x, y));
        }
    }
    const QString fileName = folder.path(QStringLiteral("Screenshot.png"));
    ASSERT_TRUE(screenshot.save(fileName, "PNG"));
    portal.answerWith(StandInPortal::Answer::Screenshot, QUrl::fromLocalFile(fileName).toString());

    chooseDesktop();
    ASSERT_TRUE(messages.isEmpty()) << messages.front().toStdString();
    // One request, for the whole screen without a question about its area, and no window to
    // stand over: the program's windows are hidden by then.
    ASSERT_EQ(portal.requests().size(), 1);
    const StandInPortal::Request &request = portal.requests().front();
    EXPECT_EQ(request.parentWindow, QString());
    EXPECT_FALSE(request.options.value(QStringLiteral("handle_token")).toString().isEmpty());
    EXPECT_EQ(request.options.value(QStringLiteral("interactive")), QVariant(false));
    EXPECT_FALSE(window->isVisible());

    TfrmDesktop *view = window->desktopView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kPatience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->size() == screenSize(); }, kPatience));
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), screenshot);
    EXPECT_EQ(view->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32), screenshot);

    // The headless compositor gives no window the keyboard, so the command leaves, as Ctrl+D does.
    window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->desktopView(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), screenshot);
}

// A screenshot of the screen's size as a PNG file's bytes.
QByteArray screenshotPng(QSize size)
{
    QImage screenshot(size, QImage::Format_RGB32);
    for (int y = 0; y < screenshot.height(); ++y) {
        for (int x = 0; x < screenshot.width(); ++x) {
            screenshot.setPixel(x, y, testPatternPixel(x, y));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    screenshot.save(&buffer, "PNG");
    return bytes;
}

// One screen: a screenshot of its shape is the screen at the compositor's density, as under a
// fractional scale that Qt rounds; one of another shape is not the screen, and is refused with both
// sizes.
TEST_F(DesktopThroughPortal, ScreenshotOfTheScreensShapeAtAnotherDensityIsTheScreen)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    const QSize denser = screenSize() * 3 / 2;
    portal.answerWith(
        StandInPortal::Answer::Screenshot,
        QUrl::fromLocalFile(folder.writeBytes(QStringLiteral("denser.png"), screenshotPng(denser)))
            .toString());
    chooseDesktop();
    ASSERT_TRUE(messages.isEmpty()) << messages.front().toStdString();
    ASSERT_NE(window->desktopView(), nullptr);
    EXPECT_EQ(QSize(window->picture().width(), window->picture().height()), denser);
    window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
    QCoreApplication::processEvents();
}

TEST_F(DesktopThroughPortal, ScreenshotOfAnotherShapeThanTheScreenIsRefusedWithBothSizes)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    const QSize narrower(screenSize().width() * 5 / 6, screenSize().height());
    portal.answerWith(StandInPortal::Answer::Screenshot,
                      QUrl::fromLocalFile(folder.writeBytes(QStringLiteral("narrower.png"),
                                                            screenshotPng(narrower)))
                          .toString());
    chooseDesktop();
    const auto size = [](QSize s) {
        return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
    };
    EXPECT_EQ(
        messages,
        QStringList{QStringLiteral("画面を取り込めませんでした: デスクトップポータルの画像の大きさ "
                                   "%1 が、画面の並びの大きさ %2 と合いません")
                        .arg(size(narrower), size(screenSize()))});
    EXPECT_EQ(window->desktopView(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), pictureBefore);
}

TEST_F(DesktopThroughPortal, PortalThatNeverAnswersIsGivenUpAndItsLateAnswerChangesNothing)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    portal.answerWith(StandInPortal::Answer::Never);
    constexpr std::chrono::milliseconds kShortDeadline{400};
    PortalScreenshot::setAnswerDeadline(kShortDeadline);
    const auto restore =
        qScopeGuard([] { PortalScreenshot::setAnswerDeadline(PortalScreenshot::kAnswerDeadline); });

    chooseDesktop();
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "画面を取り込めませんでした: デスクトップポータルが応答しません")});
    EXPECT_EQ(window->desktopView(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));

    // The answer comes after all: it is not heard, and its file is left alone.
    const QString fileName =
        folder.writeBytes(QStringLiteral("late.png"), screenshotPng(screenSize()));
    portal.answerNow(QUrl::fromLocalFile(fileName).toString());
    QTest::qWait(static_cast<int>(kShortDeadline.count()));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(window->desktopView(), nullptr);
    EXPECT_FALSE(window->isCapturingDesktop());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), pictureBefore);
    EXPECT_TRUE(QFile::exists(fileName));
}

TEST_F(DesktopThroughPortal, ThePortalsOwnFileGoesOnceReadAndNoOtherFile)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    const auto enterAndLeave = [this] {
        chooseDesktop();
        ASSERT_TRUE(messages.isEmpty()) << messages.front().toStdString();
        ASSERT_NE(window->desktopView(), nullptr);
        window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
        QCoreApplication::processEvents();
    };

    // The file the portal made for the request goes; one from before the request stays, and so
    // does one that came beside it at the same moment, which the answer does not name.
    const QString made = folder.path(QStringLiteral("Screenshot from the portal.png"));
    const QString other = folder.writeBytes(QStringLiteral("other.png"), screenshotPng({4, 4}));
    const QString beside = folder.path(QStringLiteral("Screenshot from the portal (2).png"));
    portal.answerWithNewFile(made, screenshotPng(screenSize()), beside);
    enterAndLeave();
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(beside));

    // A file that was there before the request, although the answer names it.
    const QString before =
        folder.writeBytes(QStringLiteral("before.png"), screenshotPng(screenSize()));
    // The file system's clock ticks a few milliseconds at a time.
    QTest::qWait(50);
    portal.answerWith(StandInPortal::Answer::Screenshot, QUrl::fromLocalFile(before).toString());
    enterAndLeave();
    EXPECT_TRUE(QFile::exists(before));
}

struct RefusalRow
{
    std::string name;
    // How the stand-in portal answers; none when there is no portal on the bus.
    std::optional<StandInPortal::Answer> answer;
    const char *message;
};

const RefusalRow kRefusals[] = {
    {"UserDoesNotAllowIt", StandInPortal::Answer::Refusal,
     "画面を取り込めませんでした: 画面の取り込みが許可されませんでした"},
    {"PortalFails", StandInPortal::Answer::Failure,
     "画面を取り込めませんでした: デスクトップポータルが画面を取り込めませんでした"},
    {"NoPortalOnTheBus", std::nullopt,
     "画面を取り込めませんでした: デスクトップポータル (org.freedesktop.portal.Screenshot) "
     "が見つかりません"},
};

class PortalRefusal : public DesktopThroughPortal, public testing::WithParamInterface<RefusalRow>
{};

TEST_P(PortalRefusal, IsToldAndNothingElseChanges)
{
    std::optional<StandInPortal> portal;
    if (GetParam().answer) {
        portal.emplace();
        ASSERT_TRUE(portal->isRegistered());
        portal->answerWith(*GetParam().answer);
    }
    chooseDesktop();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(GetParam().message)});
    if (portal) {
        EXPECT_EQ(portal->requests().size(), 1);
    }
    EXPECT_EQ(window->desktopView(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), pictureBefore);
}

INSTANTIATE_TEST_SUITE_P(Answers, PortalRefusal, testing::ValuesIn(kRefusals), RowName());

} // namespace
