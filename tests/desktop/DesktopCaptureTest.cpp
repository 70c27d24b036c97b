// The desktop command on X11: another program's window lies under the main window; the command
// captures the screen without the main window, shows the capture in its full-screen window exactly
// as the screen showed it, cuts it, saves it and leaves it for the main window. The same cases run
// at display scale 1 (x11_tests) and 2 (x11_scaled_tests).
#include "ChildProcess.h"
#include "Patience.h"
#include "TestPattern.h"
#include "TypedName.h"
#include "X11Frames.h"
#include "capture/ScreenCapture.h"
#include "picture/PictureLimits.h"
#include "tests/files/BitmapFolder.h"
#include "tests/recording/DecodedAnimation.h"
#include "tests/support/EventCounter.h"
#include "tests/support/RowName.h"
#include "tests/support/ScriptedFileDialog.h"
#include "tests/support/ScriptedRandom.h"
#include "windows/Desktop.h"
#include "windows/ErrorGuard.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The other program's window, in the server's pixels. At either scale it lies under part of the
// main window, which opens at (192, 107) in the program's own pixels.
constexpr QRect kPatternWindow(100, 60, 700, 500);
constexpr QRgb kBleed = 0xffcc0000u;
// The X server may draw the pointer into what it gives; everything else must be the same.
constexpr int kCursorReach = 32;
// The cut, in the program's own pixels: across where the main window stood.
constexpr QPoint kCutStart(250, 200);
constexpr int kCutLength = 40;

// How many pixels differ between two pictures of the screen or of a part of it at origin, leaving
// out the pointer's surroundings; -1 when the sizes differ.
qsizetype differingPixels(const QImage &a, const QImage &b, QPoint origin = QPoint(0, 0))
{
    if (a.size() != b.size()) {
        return -1;
    }
    const QPoint pointer = X11Frames::pointerPosition();
    const QRect cursor(pointer - origin - QPoint(kCursorReach, kCursorReach),
                       QSize(2 * kCursorReach, 2 * kCursorReach));
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && !cursor.contains(x, y)) {
                ++count;
            }
        }
    }
    return count;
}

// Whether the screen shows the other program's window with its whole pattern.
bool patternShown()
{
    const QImage screen = X11Frames::screenImage();
    if (screen.isNull()) {
        return false;
    }
    for (int y = 0; y < kPatternWindow.height(); ++y) {
        for (int x = 0; x < kPatternWindow.width(); ++x) {
            if (screen.pixel(kPatternWindow.x() + x, kPatternWindow.y() + y) !=
                testPatternPixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

class DesktopOnX11 : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string geometry[] = {
            std::to_string(kPatternWindow.x()), std::to_string(kPatternWindow.y()),
            std::to_string(kPatternWindow.width()), std::to_string(kPatternWindow.height())};
        otherProgram =
            new ChildProcess({VRELL_PATTERN_WINDOW, geometry[0].c_str(), geometry[1].c_str(),
                              geometry[2].c_str(), geometry[3].c_str()});
    }

    static void TearDownTestSuite()
    {
        delete otherProgram;
        otherProgram = nullptr;
    }

    void SetUp() override
    {
        // The screen as the user sees it without the program: once the main window of the last
        // case has gone, the other program has drawn its window whole again.
        ASSERT_TRUE(QTest::qWaitFor(patternShown, kPatience)) << "the other program never drew";
        before = X11Frames::screenImage();

        window = std::make_unique<TfrmMain>(&random);
        window->setFileDialogs(nullptr, &saveDialog);
        // Only the test's own ticks may draw from the script.
        bleedTimer()->setInterval(std::chrono::hours(1));
        ErrorGuard::setReporter([this](const QString &message) { messages << message; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
        // The main window stands over the other program's window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !patternShown(); }, kPatience));
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(random.remaining(), 0u) << "scripted draws left over";
    }

    QTimer *bleedTimer() const { return window->findChild<QTimer *>(QStringLiteral("tmVrell")); }

    // One tick of tmVrell, as the timer itself receives it, in which every dripping slot moves.
    void tick(int dripping)
    {
        random.push(0, static_cast<std::size_t>(dripping));
        QTimerEvent event(bleedTimer()->timerId());
        QCoreApplication::sendEvent(bleedTimer(), &event);
        QCoreApplication::sendPostedEvents();
    }

    // Chooses the command and waits until its window stands over the screen, painted. Null when
    // it never does.
    TfrmDesktop *enterDesktop()
    {
        window->findChild<QAction *>(QStringLiteral("mnDesktop"))->trigger();
        if (!QTest::qWaitFor([this] { return window->desktopView() != nullptr; }, kPatience)) {
            return nullptr;
        }
        TfrmDesktop *view = window->desktopView();
        const EventCounter paints(view->canvas(), QEvent::Paint);
        const bool shown = QTest::qWaitForWindowExposed(view, kPatience) &&
                           QTest::qWaitFor([&paints] { return paints.count() > 0; }, kPatience);
        waitForServer();
        return shown ? view : nullptr;
    }

    // The cut across where the main window stood, in one drag of the left button; every traced
    // pixel drips dripLength pixels.
    void cut(TfrmDesktop &view, int dripLength)
    {
        random.push(static_cast<std::uint32_t>(dripLength - 1),
                    static_cast<std::size_t>(kCutLength));
        QWindow *handle = view.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, kCutStart);
        QTest::mouseMove(handle, kCutStart + QPoint(kCutLength, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, kCutStart + QPoint(kCutLength, 0));
        QCoreApplication::sendPostedEvents();
        waitForServer();
    }

    // Waits until the X server has done everything asked of it so far: it answers a question only
    // after every earlier request, and Qt sends what it painted before it asks.
    void waitForServer() const
    {
        QCoreApplication::sendPostedEvents();
        window->screen()->grabWindow(0, 0, 0, 1, 1);
    }

    // The device pixels of the program's pixel at (x, y): a block of scale x scale.
    static QRect devicePixels(QPoint at, qreal scale)
    {
        const auto start = [scale](int position) {
            return static_cast<int>(std::floor(position * scale));
        };
        return QRect(QPoint(start(at.x()), start(at.y())),
                     QPoint(start(at.x() + 1) - 1, start(at.y() + 1) - 1));
    }

    // Whether every device pixel of the program's pixels from start, count of them to the
    // right, has colour in image.
    static bool rowIs(const QImage &image, QPoint start, int count, qreal scale, QRgb colour)
    {
        for (int i = 0; i < count; ++i) {
            const QRect block = devicePixels(start + QPoint(i, 0), scale);
            for (int y = block.top(); y <= block.bottom(); ++y) {
                for (int x = block.left(); x <= block.right(); ++x) {
                    if (image.pixel(x, y) != colour) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    static ChildProcess *otherProgram;
    ScriptedRandom random;
    ScriptedFileDialog saveDialog;
    BitmapFolder folder;
    std::unique_ptr<TfrmMain> window;
    QImage before;
    QStringList messages;
};

ChildProcess *DesktopOnX11::otherProgram = nullptr;

TEST_F(DesktopOnX11, ShowsTheScreenAsItWasWithoutTheProgramsWindows)
{
    TfrmDesktop *view = enterDesktop();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(view->canvas()->cursor(), window->knifeCursors().cursor(Knife::Resting));
    // The capture is the screen as it was, the other program's window whole, and nothing of the
    // program's own windows.
    EXPECT_EQ(BitmapFolder::imageOf(window->picture()), before);
    // The full-screen window covers the screen, above everything else...
    const qreal scale = view->devicePixelRatioF();
    EXPECT_EQ(X11Frames::outerFrame(*view), QRect(QPoint(0, 0), before.size()));
    EXPECT_DOUBLE_EQ(scale, window->screen()->devicePixelRatio());
    // ...and shows it pixel for pixel: sharp, unshifted.
    EXPECT_EQ(differingPixels(X11Frames::screenImage(), before), 0);
}

TEST_F(DesktopOnX11, DragCutsTheDesktopAndTheCutDrips)
{
    TfrmDesktop *view = enterDesktop();
    ASSERT_NE(view, nullptr);
    const qreal scale = view->devicePixelRatioF();
    cut(*view, 3);

    // A cut pixel is a pixel of the program's windows: at scale 2, a block of 2 x 2 device pixels.
    QImage screen = X11Frames::screenImage();
    EXPECT_TRUE(rowIs(screen, kCutStart, kCutLength, scale, kBleed));
    EXPECT_FALSE(rowIs(screen, kCutStart + QPoint(0, 1), 1, scale, kBleed));
    EXPECT_FALSE(rowIs(screen, kCutStart + QPoint(kCutLength, 0), 1, scale, kBleed));
    // Nothing else changed.
    EXPECT_EQ(differingPixels(screen, before), qsizetype{kCutLength} * std::llround(scale * scale));

    tick(kCutLength);
    waitForServer();
    screen = X11Frames::screenImage();
    EXPECT_TRUE(rowIs(screen, kCutStart + QPoint(0, 1), kCutLength, scale, kBleed));
    EXPECT_TRUE(rowIs(BitmapFolder::imageOf(window->picture()), kCutStart + QPoint(0, 1),
                      kCutLength, scale, kBleed));
}

TEST_F(DesktopOnX11, EscBringsBackTheMainWindowWithTheCarvingStillBleeding)
{
    TfrmDesktop *view = enterDesktop();
    ASSERT_NE(view, nullptr);
    const qreal scale = view->devicePixelRatioF();
    cut(*view, 3);
    QTest::keyClick(view, Qt::Key_Escape);
    QCoreApplication::processEvents();

    EXPECT_EQ(window->desktopView(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    // A picture the size of the screen: the window keeps it whole and shows what it can of it.
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
    EXPECT_TRUE(window->isMaximized());
    const QImage picture = BitmapFolder::imageOf(window->picture());
    EXPECT_EQ(picture.size(), before.size());
    EXPECT_TRUE(rowIs(picture, kCutStart, kCutLength, scale, kBleed));

    // The drips go on, in the main window now.
    tick(kCutLength);
    waitForServer();
    EXPECT_TRUE(rowIs(BitmapFolder::imageOf(window->picture()), kCutStart + QPoint(0, 1),
                      kCutLength, scale, kBleed));
    // The main window's canvas shows the picture as the full-screen window did, pixel for pixel.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isMaximized(); }, kPatience));
    waitForServer();
    const WindowCanvas *canvas = window->canvas();
    const QRect shown =
        QRect(X11Frames::windowOrigin(*window) + canvas->mapTo(window.get(), QPoint(0, 0)) * scale,
              canvas->size() * scale) &
        QRect(QPoint(0, 0), before.size());
    const QImage current = BitmapFolder::imageOf(window->picture());
    EXPECT_EQ(differingPixels(X11Frames::screenImage().copy(shown),
                              current.copy(QRect(QPoint(0, 0), shown.size())), shown.topLeft()),
              0)
        << "shown at " << shown.x() << ',' << shown.y() << ' ' << shown.width() << 'x'
        << shown.height();
}

enum class Leaving
{
    Escape,
    CtrlDAgain,
    WindowManagersClose,
};

struct LeavingRow
{
    std::string name;
    Leaving way;
};

const LeavingRow kLeavings[] = {
    {"Escape", Leaving::Escape},
    {"CtrlDAgain", Leaving::CtrlDAgain},
    // The close box that a window manager may offer, or its Alt+F4.
    {"WindowManagersClose", Leaving::WindowManagersClose},
};

class DesktopLeaving : public DesktopOnX11, public testing::WithParamInterface<LeavingRow>
{};

TEST_P(DesktopLeaving, BringsBackTheMainWindow)
{
    TfrmDesktop *view = enterDesktop();
    ASSERT_NE(view, nullptr);
    // A key reaches the window that the window manager has made active, and the window's
    // shortcuts only then; the user's keys come no sooner.
    if (GetParam().way != Leaving::WindowManagersClose) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(view, kPatience));
    }
    switch (GetParam().way) {
    case Leaving::Escape:
        QTest::keyClick(view, Qt::Key_Escape);
        break;
    case Leaving::CtrlDAgain:
        QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
        break;
    case Leaving::WindowManagersClose:
        X11Frames::askWindowManagerToClose(*view);
        break;
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->desktopView() == nullptr; }, kPatience));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    EXPECT_EQ(window->picture().width(), before.width());
}

INSTANTIATE_TEST_SUITE_P(Ways, DesktopLeaving, testing::ValuesIn(kLeavings), RowName());

struct LimitRow
{
    std::string name;
    PictureLimits limits;
    const char *message;
};

const LimitRow kLimits[] = {
    {"MoreThanTheMemoryHolds",
     {.memoryBytes = 4096, .copies = 2},
     "画面を取り込めませんでした: 画面が大きすぎて、空いているメモリに収まりません"},
    {"SideLongerThanAWindowCanBe",
     {.maxSide = 1000},
     "画面を取り込めませんでした: 画面が大きすぎます: 一辺は 1000 ピクセルまでです"},
};

class DesktopLimits : public DesktopOnX11, public testing::WithParamInterface<LimitRow>
{};

TEST_P(DesktopLimits, RefuseAScreenBeyondThemBeforeReadingIt)
{
    ScreenCapture capture(window->screen(), {window.get()}, GetParam().limits);
    EXPECT_TRUE(QTest::qWaitFor([&capture] { return capture.isFinished(); }, kPatience));
    try {
        capture.throwIfFailed();
        ADD_FAILURE() << "a screen beyond the limits was captured";
    } catch (const PictureError &error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    window->show();
}

INSTANTIATE_TEST_SUITE_P(Limits, DesktopLimits, testing::ValuesIn(kLimits), RowName());

TEST_F(DesktopOnX11, CtrlSSavesTheCarvedDesktopWithoutLeavingIt)
{
    TfrmDesktop *view = enterDesktop();
    ASSERT_NE(view, nullptr);
    cut(*view, 3);
    const QString fileName = folder.path(QStringLiteral("desktop.bmp"));
    saveDialog.confirm(fileName);
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();

    EXPECT_EQ(saveDialog.runs(), 1);
    EXPECT_EQ(BitmapFolder::load(fileName), BitmapFolder::imageOf(window->picture()));
    EXPECT_EQ(window->desktopView(), view);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(DesktopOnX11, SaveDialogOverTheDesktopTakesWhatIsTyped)
{
    TfrmDesktop *view = enterDesktop();
    ASSERT_NE(view, nullptr);
    // The keys that open the dialog reach the view only while it has the keyboard.
    ASSERT_TRUE(QTest::qWaitFor(
        [view] { return QGuiApplication::focusWindow() == view->windowHandle(); }, kPatience));
    // The program's own dialog, as the user gets it, typed into through the window manager.
    window->setFileDialogs(nullptr, nullptr);
    EXPECT_EQ(nameTypedIntoSaveDialog(QStringLiteral("carved")), QStringLiteral("carved"));
    EXPECT_EQ(window->desktopView(), view);
}

TEST_F(DesktopOnX11, CtrlRRecordsTheDesktopAndStoppingAsksOverTheMainWindow)
{
    ScriptedFileDialog recordingDialog;
    window->setRecordingDialog(&recordingDialog);
    TfrmDesktop *view = enterDesktop();
    ASSERT_NE(view, nullptr);
    const qreal scale = view->devicePixelRatioF();
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(window->isRecording());
    cut(*view, 2);
    tick(kCutLength);
    const QString fileName = folder.path(QStringLiteral("desktop.webp"));
    recordingDialog.confirm(fileName);

    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    QCoreApplication::processEvents();

    // The dialog was asked for once the main window was back, the carving kept.
    EXPECT_EQ(recordingDialog.runs(), 1);
    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(window->desktopView(), nullptr);
    EXPECT_TRUE(window->isVisible());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const DecodedAnimation animation = decodeAnimation({bytes.begin(), bytes.end()});
    // The desktop as captured, one pixel for each of the screen's, then the tick with the cut and
    // its first drip.
    EXPECT_EQ(animation.width, before.width());
    EXPECT_EQ(animation.height, before.height());
    ASSERT_EQ(animation.frames.size(), 2u);
    const auto frameImage = [&animation](const DecodedFrame &frame) {
        QImage image(animation.width, animation.height, QImage::Format_RGB32);
        for (int y = 0; y < animation.height; ++y) {
            for (int x = 0; x < animation.width; ++x) {
                image.setPixel(x, y,
                               frame.pixels[static_cast<std::size_t>(y) *
                                                static_cast<std::size_t>(animation.width) +
                                            static_cast<std::size_t>(x)]);
            }
        }
        return image;
    };
    EXPECT_EQ(differingPixels(frameImage(animation.frames.front()), before), 0);
    const QImage last = frameImage(animation.frames.back());
    EXPECT_TRUE(rowIs(last, kCutStart, kCutLength, scale, kBleed));
    EXPECT_TRUE(rowIs(last, kCutStart + QPoint(0, 1), kCutLength, scale, kBleed));
}

} // namespace
