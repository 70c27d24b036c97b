/*
 * Answers modal windows while the code that opened them is still blocked in their event loops.
 * answering() starts a timer that ticks inside those loops, finds the active modal window and
 * passes it to the next Answer, which fills in or reads the dialog through Qt and confirms it with
 * xdotool key presses.
 */
#include "ModalAnswers.h"

#include "Patience.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

void pressKeys(const QString &keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

Answer nameAndEnter(const QString &fileName)
{
    // The name is captured by value because the Answer outlives this call. A failed ASSERT leaves
    // only the lambda, before any key is pressed.
    return [fileName](QWidget &modal) {
        auto *dialog = qobject_cast<QFileDialog *>(&modal);
        ASSERT_NE(dialog, nullptr) << "a " << modal.metaObject()->className();
        // The name line has the keyboard; what is typed there is the name.
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(line, nullptr);
        line->setText(fileName);
        pressKeys(QStringLiteral("Return"));
    };
}

Answer noteAndPress(QString *text, const QString &keys)
{
    return [text, keys](QWidget &modal) {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        ASSERT_NE(box, nullptr) << "a " << modal.metaObject()->className();
        *text = box->text();
        pressKeys(keys);
    };
}

void answering(const std::function<void()> &action, std::vector<Answer> answers, bool *progressSeen)
{
    std::size_t next = 0;
    QPointer<QWidget> answered;
    QElapsedTimer waiting;
    waiting.start();
    QTimer lookout;
    lookout.setInterval(20);
    QObject::connect(&lookout, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && qobject_cast<QProgressDialog *>(modal)) {
            if (progressSeen && modal->isVisible()) {
                *progressSeen = true;
            }
            return;
        }
        // A window the answers did not foresee would wait for ever: it is closed, and the test
        // fails.
        if (modal && waiting.elapsed() > kPatience) {
            ADD_FAILURE() << "unanswered: a " << modal->metaObject()->className();
            modal->close();
            return;
        }
        // Keys go to whichever window has the focus, so an answer is spent only on an exposed and
        // focused window; otherwise a later tick looks again.
        if (next == answers.size() || !modal || modal == answered || !modal->windowHandle() ||
            !modal->windowHandle()->isExposed() ||
            QGuiApplication::focusWindow() != modal->windowHandle()) {
            return;
        }
        // The window stays active until Qt handles the keys; remembering it keeps the next tick
        // from spending another answer on it.
        answered = modal;
        const Answer answer = answers[next++];
        answer(*modal);
    });
    lookout.start();
    action();
    // action may return before its windows open; this wait runs the event loop, so the timer goes
    // on answering.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return next == answers.size() && !QApplication::activeModalWidget(); }, kPatience))
        << next << " of " << answers.size() << " modal windows answered";
}
