/*
 * Opens the version window through the main window's menu and checks how the two depend on each
 * other. While it is open the main window is disabled, refuses to close and is held at its size,
 * yet its bleeding goes on. Dismissing the version window undoes this at once, but the object
 * itself goes later, by a deferred delete, so runDeferredReleases has to run before the QPointer
 * and frmVersion can be expected to be null. The centring tests at the end are plain arithmetic
 * and open no window.
 */
#include "windows/Version.h"

#include "core/ProgramVersion.h"
#include "tests/support/RowName.h"
#include "tests/windows/MainWindowFixture.h"
#include "windows/HelpViewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <string>

namespace {

class VersionWindow : public MainWindowFixture
{
protected:
    // Chooses Help, version, as the menu does.
    TfrmVersion *openVersion()
    {
        // The trigger returns with the version window still open instead of blocking until it is
        // dismissed, which lets the test go on working with both windows.
        window->findChild<QAction *>(QStringLiteral("mnAbout"))->trigger();
        showPending();
        return frmVersion;
    }

    // Runs the deferred releases, as the event loop does once the current event is done with.
    static void runDeferredReleases()
    {
        // The event type has to be named: without a running event loop, a plain processEvents call
        // leaves deferred deletes waiting. The null receiver means the events of every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Asks the main window to close as the window system does for its close box or the window
    // manager's Alt+F4: through the native window rather than QWidget::close(). Returns whether the
    // window agreed.
    bool requestClose()
    {
        // A new event counts as accepted, so false comes back only when a handler has ignored it.
        QCloseEvent request;
        QCoreApplication::sendEvent(window->windowHandle(), &request);
        return request.isAccepted();
    }
};

TEST_F(VersionWindow, ShowsItsTextsOverAWaitingMainWindow)
{
    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());
    EXPECT_TRUE(version->isVisible());
    EXPECT_TRUE(version->isEnabled());
    EXPECT_EQ(version->windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(version->size(), QSize(290, 137));

    // Kept in a named local because the table below holds only its c_str() pointer, which must
    // stay valid through the loop.
    const std::string shownVersion = std::string("Ver") + kProgramShortVersion;
    const struct
    {
        const char *name;
        const char *text;
        int pixels;
    } labels[] = {{"zLabel1", "ゾルヴァン", 19},
                  {"zLabel2", shownVersion.c_str(), 19},
                  {"zLabel3", "技術屋「Q.V.Z.」", 16},
                  {"Label1", "作者「ｒｕｍｅｋ」", 16}};
    for (const auto &row : labels) {
        auto *label = version->findChild<QLabel *>(QString::fromUtf8(row.name));
        ASSERT_NE(label, nullptr) << row.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(row.text));
        EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter)) << row.name;
        EXPECT_TRUE(label->font().bold()) << row.name;
        EXPECT_EQ(label->font().pixelSize(), row.pixels) << row.name;
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << row.name;
    }
    auto *ok = version->findChild<QPushButton *>(QStringLiteral("btnOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK(&O)"));
    EXPECT_FALSE(ok->isDefault());
    EXPECT_FALSE(ok->autoDefault());

    EXPECT_FALSE(window->isEnabled());
}

TEST_F(VersionWindow, MainWindowTakesNoInputButKeepsBleeding)
{
    drag({{20, 20}, {21, 20}}, 3); // one cut pixel with three drip steps
    ASSERT_NE(openVersion(), nullptr);

    // A click on the picture starts no cut, and F1 opens no help.
    press({60, 60});
    move({80, 60});
    release({80, 60});
    EXPECT_FALSE(window->engine().store.isCutting);
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(HelpViewer::current(), nullptr);

    // The answer 0 makes the single cut pixel drip at this tick, from (20, 20) to (20, 21).
    random.push(0);
    tick();
    showPending();
    EXPECT_EQ(picturePixel(20, 21), kBleed);
    EXPECT_EQ(shownPixel(20, 21), kBleed);
    EXPECT_EQ(picturePixel(60, 60), kWhite);
}

enum class Dismissal
{
    OkButton,
    CloseBox,
};

struct DismissRow
{
    const char *name;
    Dismissal how;
};

// The base fixture already brings testing::Test, so the row is added through WithParamInterface;
// TestWithParam would bring in a second copy of that base.
class VersionDismissal : public VersionWindow, public testing::WithParamInterface<DismissRow>
{};

TEST_P(VersionDismissal, GivesTheInputBackAndFreesTheWindow)
{
    // A QPointer becomes null when its window is destroyed, which a raw pointer could not show.
    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());
    if (GetParam().how == Dismissal::OkButton) {
        QTest::mouseClick(version->findChild<QPushButton *>(QStringLiteral("btnOK")),
                          Qt::LeftButton);
    } else {
        version->close();
    }
    // Both effects are due before the deferred delete has run, while the object still exists and
    // can be asked.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(version->isVisible());
    runDeferredReleases();
    EXPECT_TRUE(version.isNull());
    EXPECT_EQ(frmVersion, nullptr);

    // The main window takes input again, and the command makes a fresh window.
    drag({{5, 5}, {7, 5}});
    EXPECT_EQ(picturePixel(5, 5), kBleed);
    QPointer<TfrmVersion> second = openVersion();
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(window->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, VersionDismissal,
                         testing::Values(DismissRow{"OkButton", Dismissal::OkButton},
                                         DismissRow{"CloseBox", Dismissal::CloseBox}),
                         RowName());

TEST_F(VersionWindow, EscapeDoesNothing)
{
    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());
    QTest::keyClick(version.data(), Qt::Key_Escape);
    // Without this call, a window that Escape had only queued for deletion would still look alive
    // below.
    runDeferredReleases();
    ASSERT_FALSE(version.isNull());
    EXPECT_TRUE(version->isVisible());
    EXPECT_FALSE(window->isEnabled());
}

TEST_F(VersionWindow, TheWaitingMainWindowRefusesToCloseAndClosesAgainAfterOk)
{
    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());

    // The same request is made before and after OK, so the version window is all that decides
    // between refusal and closing.
    EXPECT_FALSE(requestClose());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(version->isVisible());

    version->btnOKClick();
    EXPECT_TRUE(requestClose());
    EXPECT_FALSE(window->isVisible());
}

struct FrameRow
{
    const char *name;
    TfrmMain::BorderStyle mode;
};

class WaitingFrame : public VersionWindow, public testing::WithParamInterface<FrameRow>
{};

TEST_P(WaitingFrame, KeepsItsSizeWhileWaitingAndItsModesLimitsAfterwards)
{
    // The single border fixes the limits to the window's size. This row therefore checks that
    // fixed limits return afterwards, while the other row checks that free ones do.
    if (GetParam().mode == TfrmMain::BorderStyle::bsSingle) {
        window->setBorderStyle(TfrmMain::BorderStyle::bsSingle);
        window->setClientSize(QSize(300, 200));
        showPending();
    }
    // Recorded before the version window opens, because opening it sets minimum and maximum to the
    // current size. In the free mode the old limits could not be worked out from the window
    // afterwards.
    const QSize size = window->size();
    const QSize minimum = window->minimumSize();
    const QSize maximum = window->maximumSize();
    const QSize increment = window->sizeIncrement();
    const QSize base = window->baseSize();

    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());
    EXPECT_EQ(window->minimumSize(), size);
    EXPECT_EQ(window->maximumSize(), size);

    version->btnOKClick();
    // The layout sets its own minimum once the event loop gets to it.
    showPending();
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->minimumSize(), minimum);
    EXPECT_EQ(window->maximumSize(), maximum);
    EXPECT_EQ(window->sizeIncrement(), increment);
    EXPECT_EQ(window->baseSize(), base);
}

INSTANTIATE_TEST_SUITE_P(Modes, WaitingFrame,
                         testing::Values(FrameRow{"FreeSize", TfrmMain::BorderStyle::bsSizeable},
                                         FrameRow{"PictureSize", TfrmMain::BorderStyle::bsSingle}),
                         RowName());

TEST_F(VersionWindow, MaximisingTheWaitingMainWindowLiftsItsHeldLimitsAtOnce)
{
    const QSize size = window->size();
    QPointer<TfrmVersion> version = openVersion();
    ASSERT_FALSE(version.isNull());
    ASSERT_EQ(window->maximumSize(), size);

    // As Qt's own title bar asks for it on Wayland, where the compositor then insists on the size
    // of the screen: the limits must be gone before its answer arrives.
    window->windowHandle()->setWindowStates(Qt::WindowMaximized);
    // QWIDGETSIZE_MAX is Qt's value for a widget without a maximum. It is read before any events
    // are processed, so the state change itself must have lifted the limit.
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCoreApplication::processEvents();
    showPending();
    EXPECT_GT(window->width(), size.width());

    window->windowHandle()->setWindowStates(Qt::WindowNoState);
    QCoreApplication::processEvents();
    showPending();
    // The version window is still open, so returning to the normal state has to bring back the old
    // size and hold the window there again.
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->minimumSize(), size);
    EXPECT_EQ(window->maximumSize(), size);
    version->btnOKClick();
}

struct CentreRow
{
    const char *name;
    QRect mainFrame;
    QSize ownFrame;
    QPoint expected;
};

class VersionCentring : public testing::TestWithParam<CentreRow>
{};

// The own frame starts at the main frame's corner plus half the difference in size. For
// DesignedSizes that is 192 + (414 - 296) / 2 = 251 across and 107 + (334 - 170) / 2 = 189 down.
TEST_P(VersionCentring, CentresOverTheMainWindow)
{
    EXPECT_EQ(TfrmVersion::mainFormCenter(GetParam().mainFrame, GetParam().ownFrame),
              GetParam().expected);
}

// In the negative row, 10 + (100 - 103) / 2 is 10 - 1 = 9, since -1.5 becomes -1. In the last row
// the sums are -100 - 100 = -200 and 5 - 25 = -20, and both are raised to 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, VersionCentring,
    testing::Values(
        CentreRow{"DesignedSizes", QRect(192, 107, 414, 334), QSize(296, 170), QPoint(251, 189)},
        // Half of an odd difference rounds toward zero, also when the difference is negative.
        CentreRow{"OddDifference", QRect(0, 0, 301, 101), QSize(100, 50), QPoint(100, 25)},
        CentreRow{"OddNegativeDifference", QRect(10, 10, 100, 100), QSize(101, 103), QPoint(10, 9)},
        CentreRow{"NeverPastTheScreensTopLeft", QRect(-100, 5, 200, 40), QSize(400, 90),
                  QPoint(0, 0)}),
    RowName());

} // namespace
