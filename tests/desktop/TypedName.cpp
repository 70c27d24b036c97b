#include "TypedName.h"

#include "Patience.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Keys pressed as a person presses them: they go to whatever window the window system gives the
// keyboard.
void pressCtrlS(Keyboard keyboard)
{
    if (keyboard == Keyboard::XServer) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("ctrl+s")});
    } else {
        QProcess::execute(QStringLiteral("wtype"),
                          {QStringLiteral("-M"), QStringLiteral("ctrl"), QStringLiteral("-k"),
                           QStringLiteral("s"), QStringLiteral("-m"), QStringLiteral("ctrl")});
    }
}

void type(Keyboard keyboard, const QString &text)
{
    if (keyboard == Keyboard::XServer) {
        QProcess::execute(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    } else {
        QProcess::execute(QStringLiteral("wtype"),
                          {QStringLiteral("-d"), QStringLiteral("20"), text});
    }
}

} // namespace

QString nameTypedIntoSaveDialog(const QString &name, Keyboard keyboard)
{
    QString typed;
    bool done = false;
    // Looks for the dialog from within its own event loop, in which the keys that opened it run.
    QTimer lookout;
    lookout.setInterval(20);
    QObject::connect(&lookout, &QTimer::timeout, [&, keyboard] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) {
            return;
        }
        lookout.stop();
        // A dialog that never gets the keyboard gets nothing of the typing, and its name line
        // shows it.
        [[maybe_unused]] const bool focused = QTest::qWaitFor(
            [dialog] { return QGuiApplication::focusWindow() == dialog->windowHandle(); },
            kPatience);
        type(keyboard, name);
        if (auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            [[maybe_unused]] const bool complete =
                QTest::qWaitFor([line, &name] { return line->text() == name; }, kPatience / 10);
            typed = line->text();
        }
        dialog->reject();
        done = true;
    });
    lookout.start();
    // Ctrl+S goes to the window that has the keyboard, once one has it.
    [[maybe_unused]] const bool anyFocus =
        QTest::qWaitFor([] { return QGuiApplication::focusWindow() != nullptr; }, kPatience);
    pressCtrlS(keyboard);
    [[maybe_unused]] const bool opened = QTest::qWaitFor([&done] { return done; }, kPatience);
    return typed;
}
