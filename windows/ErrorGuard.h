#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The program's one error handler. A failure in any handler ends that handler; once the event being
// handled is done with, the user is told in an error box captioned with the program's title, and
// the event loop goes on.
class ErrorGuard
{
public:
    using Reporter = std::function<void(const QString &message)>;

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

    // Queues the report of a failure caught in a handler. Without an application object, whose
    // event loop would deliver it, the message goes to standard error at once.
    static void reportFailure(const std::exception_ptr &failure) noexcept;
    // Queues a message for the user the same way: something that went wrong without a failure of
    // the handler at hand (a recording that stopped by itself).
    static void report(const QString &message) noexcept;
    // Tells the user at once, for a handler that goes on to ask the user something in a modal
    // window of its own, which the message must come before: a recording whose save failed is
    // offered again in the save dialog.
    static void reportNow(const QString &message) noexcept;

    // The caption of the error boxes: the program's title.
    static QString caption();
    static void setCaption(const QString &caption);

    // Who tells the user of a failure: showErrorBox unless replaced (tests record the messages).
    static void setReporter(Reporter reporter);
    // A modal box captioned with the program's title, with an error icon and an OK button.
    static void showErrorBox(const QString &message);
};
