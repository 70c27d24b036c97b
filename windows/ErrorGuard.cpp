#include "windows/ErrorGuard.h"

#include "files/TranslatedMessage.h"
#include "picture/PictureErrors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>

namespace {

// What the user reads when the failure carries no message of its own.
const char *const kUnknownFailure =
    QT_TRANSLATE_NOOP("ErrorGuard", "予期しないエラーが発生しました");

QString &theCaption()
{
    static QString caption;
    return caption;
}

ErrorGuard::Reporter &theReporter()
{
    static ErrorGuard::Reporter reporter = &ErrorGuard::showErrorBox;
    return reporter;
}

QString messageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PictureError &error) {
        return translatedMessage(error);
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QCoreApplication::translate("ErrorGuard", kUnknownFailure);
    }
}

void deliver(const QString &message)
{
    // A reporter that fails is not asked again about its own failure, which could go on forever.
    try {
        if (const ErrorGuard::Reporter &reporter = theReporter()) {
            reporter(message);
        }
    } catch (...) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

} // namespace

void ErrorGuard::reportFailure(const std::exception_ptr &failure) noexcept
{
    try {
        report(messageOf(failure));
    } catch (...) {
        std::fputs("Vrell: a failure could not be reported\n", stderr);
    }
}

void ErrorGuard::report(const QString &message) noexcept
{
    try {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            return;
        }
        // The box waits for the event being handled to end: a modal loop inside a paint or mouse
        // handler would run further events in the middle of it.
        QMetaObject::invokeMethod(
            application, [message] { deliver(message); }, Qt::QueuedConnection);
    } catch (...) {
        // Nothing is left to tell the user with; the event loop goes on all the same.
        std::fputs("Vrell: a failure could not be reported\n", stderr);
    }
}

void ErrorGuard::reportNow(const QString &message) noexcept
{
    deliver(message);
}

QString ErrorGuard::caption()
{
    return theCaption();
}

void ErrorGuard::setCaption(const QString &caption)
{
    theCaption() = caption;
}

void ErrorGuard::setReporter(Reporter reporter)
{
    theReporter() = std::move(reporter);
}

void ErrorGuard::showErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, theCaption(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
