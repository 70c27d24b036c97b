/*
 * Checks that an exception thrown while an event is handled turns into one report and leaves the
 * program running. Failures come from a random source that throws, from a guarded function, from
 * an event handler of a plain object and from a direct call to reportFailure(). Reports may be
 * queued, so the tests run processEvents() before they look at them. The reporter is shared by the
 * whole program: a recorder replaces it for the length of a test, and the last test uses the real
 * message box.
 */
#include "tests/windows/MainWindowFixture.h"
#include "windows/ErrorGuard.h"
#include "windows/WindowCanvas.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// Every draw fails, so the first traced pixel of a cut fails inside the move handler.
class FailingRandom final : public RandomSource
{
public:
    std::uint32_t below(std::uint32_t) override { throw std::runtime_error("乱数が尽きました"); }
};

// Records what the error handler reports, instead of showing boxes, for one test.
class ReportRecorder
{
public:
    // The reporter keeps a pointer to this object, so the destructor has to put the box back
    // before the object is gone. Recorders must not overlap, since the first one destroyed would
    // switch the other off.
    ReportRecorder()
    {
        ErrorGuard::setReporter([this](const QString &message) { messages.append(message); });
    }
    ~ReportRecorder() { ErrorGuard::setReporter(&ErrorGuard::showErrorBox); }
    QStringList messages;
};

// Builds its own window instead of using MainWindowFixture, because the window has to draw from
// the failing source.
class ErrorHandler : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMain>(&random);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QPoint at(QPoint client) const { return window->canvas()->mapTo(window.get(), client); }

    // Declared before the window and so destroyed after it: the window is given a pointer to this
    // source.
    FailingRandom random;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(ErrorHandler, FailureInAHandlerIsReportedAfterItsEventAndTheProgramGoesOn)
{
    ReportRecorder recorder;
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at({10, 10}));
    QTest::mouseMove(window->windowHandle(), at({20, 10}));
    // Runs the report that the failed move left behind. The press and the move have been handled
    // by now, and exactly one message is expected from them.
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.messages, QStringList{QStringLiteral("乱数が尽きました")});

    // Later events are handled as ever: the release ends the cut, and the next failure is
    // reported again.
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at({20, 10}));
    EXPECT_FALSE(window->engine().store.isCutting);
    EXPECT_EQ(window->canvas()->cursor(), window->knifeCursors().cursor(Knife::Resting));
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at({30, 30}));
    QTest::mouseMove(window->windowHandle(), at({31, 30}));
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.messages.size(), 2);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at({31, 30}));
}

TEST(ErrorReports, FailureWithoutAMessageGetsOneOfItsOwn)
{
    ReportRecorder recorder;
    // An int is not a std::exception and has no what() to quote, so the guard has to supply a
    // text.
    ErrorGuard::guard([] { throw 42; });
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_FALSE(recorder.messages.front().isEmpty());
}

TEST(ErrorReports, FailureThatEscapesAHandlerIsCaughtByTheApplication)
{
    class Failing : public QObject
    {
    protected:
        void customEvent(QEvent *) override { throw std::runtime_error("handler failed"); }
    };
    ReportRecorder recorder;
    Failing receiver;
    QEvent event(QEvent::User);
    // No guard surrounds this handler. sendEvent() passes through the application object's
    // notify(), which has to catch the exception, or it would come out of this call and fail the
    // test.
    QCoreApplication::sendEvent(&receiver, &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("handler failed")});
}

TEST(ErrorReports, ErrorBoxIsCaptionedWithTheTitleAndHasAnErrorIconAndOk)
{
    struct Seen
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    } seen;
    bool closed = false;
    // Looks for the box as soon as the event loop runs inside it, notes it and presses OK.
    QTimer closer;
    // An interval of 0 fires whenever the event loop is idle. Until the box is up there is no
    // active modal widget, so the slot returns and tries again on the next round.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        // Noted before the click, since the box closes on OK and may not exist afterwards.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
        closed = true;
        closer.stop();
    });
    closer.start();

    ErrorGuard::reportFailure(
        std::make_exception_ptr(std::runtime_error("ファイル x.bmp は開けません")));
    // The box runs its own event loop, in which the timer presses OK; without that click this test
    // would hang.
    QCoreApplication::processEvents();

    ASSERT_TRUE(closed);
    EXPECT_EQ(seen.caption, QStringLiteral("ゾルヴァン"));
    EXPECT_EQ(seen.text, QStringLiteral("ファイル x.bmp は開けません"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

} // namespace
