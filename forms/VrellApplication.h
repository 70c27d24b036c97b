#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <utility>

// The program's application object: its identity as the desktop knows it, its look, the help file
// name, and the one error handler. A failure in any handler ends that handler; once the event being
// handled is done with, the user is told in an error box, and the event loop goes on.
class VrellApplication : public QApplication
{
    Q_OBJECT

public:
    using ErrorReporter = std::function<void(const QString &message)>;

    VrellApplication(int &argc, char **argv);

    // The families of the program's font, best first, among those installed: Windows' "ＭＳ
    // Ｐゴシック", which the windows are designed for, and IPAPGothic, its metric twin on Debian.
    // None of them leaves the choice to the font system's sans-serif for Japanese text.
    static QStringList fontFamilies(const QStringList &installed);

    // The running application object, or null when the program's is not the one running.
    static VrellApplication *instance();

    // The program's title, which captions the error boxes. Kept apart from Qt's application display
    // name, which the window system would append to every window's caption.
    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }

    // Kept as set, for the help command, which hands it to the help viewer unchanged.
    QString helpFile() const { return helpFile_; }
    void setHelpFile(const QString &fileName) { helpFile_ = fileName; }
    // Asks the help viewer to show the help file at command's place (HelpViewer::Command) for
    // caller, and returns without waiting for the viewer.
    void helpCommand(int command, QWidget *caller);

    // Who tells the user of a failure: showErrorBox unless replaced (tests record the messages).
    void setErrorReporter(ErrorReporter reporter);
    // A modal box captioned with the application title, with an error icon and an OK button.
    static void showErrorBox(const QString &message);

    // Runs one handler so that no exception leaves it: Qt's event dispatch is not built to be
    // unwound through. A failure is reported once the current event is done with.
    template <typename Handler>
    static void guard(Handler &&handler) noexcept
    {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            reportFailure(std::current_exception());
        }
    }

    // Queues the report of a failure caught in a handler.
    static void reportFailure(const std::exception_ptr &failure) noexcept;

    // The last net, for a handler that was not guarded.
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &message);

    QString title_;
    QString helpFile_;
    ErrorReporter reporter_;
};
