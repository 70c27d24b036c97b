#include "forms/VrellApplication.h"

#include "forms/EnterPressesButton.h"
#include "forms/HelpViewer.h"
#include "forms/JapaneseLanguage.h"
#include "forms/ProgramIconEngine.h"
#include "forms/ProgramStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QStyle>
#include <cstdio>

namespace {

// What the user reads when the failure carries no message of its own.
const char *const kUnknownFailure = "予期しないエラーが発生しました";

// Only installed families are named: Qt looks a family that is not installed up again for every
// script of the text it shows (Japanese text has three), each time asking fontconfig to sort every
// font of the system, which made a fifth of the work of starting up.
QFont programFont()
{
    QFont font;
    const QStringList families = VrellApplication::fontFamilies(QFontDatabase::families());
    if (!families.isEmpty()) {
        font.setFamilies(families);
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

QString messageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QString::fromUtf8(kUnknownFailure);
    }
}

} // namespace

VrellApplication::VrellApplication(int &argc, char **argv)
    : QApplication(argc, argv), reporter_(&VrellApplication::showErrorBox)
{
    // The resources live in a static library; naming them here keeps the linker from dropping them.
    Q_INIT_RESOURCE(vrell);

    setApplicationName(QStringLiteral("Vrell"));
    setApplicationVersion(QStringLiteral("1.1.0.0"));
    setOrganizationName(QStringLiteral("Q.V.Z."));
    // Ties the windows to the desktop entry jp.qvz.Vrell.desktop, and so to its name and icon; the
    // name is also the program's AppStream id.
    setDesktopFileName(QStringLiteral("jp.qvz.Vrell"));

    // The style the user or the desktop chose, which style() makes on first call.
    setStyle(new ProgramStyle(style()->name()));
    setFont(programFont());
    // Before any window exists: a widget takes the default locale when it is made.
    installJapanese(*this, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    installEventFilter(new EnterPressesButton(this));

    setWindowIcon(ProgramIconEngine::icon());
}

QStringList VrellApplication::fontFamilies(const QStringList &installed)
{
    QStringList families;
    for (const QString &family :
         {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")}) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            families.append(family);
        }
    }
    return families;
}

VrellApplication *VrellApplication::instance()
{
    return qobject_cast<VrellApplication *>(QCoreApplication::instance());
}

void VrellApplication::helpCommand(int command, QWidget *caller)
{
    HelpViewer::showHelp(caller, helpFile_, command);
}

void VrellApplication::setErrorReporter(ErrorReporter reporter)
{
    reporter_ = std::move(reporter);
}

void VrellApplication::showErrorBox(const QString &message)
{
    const VrellApplication *application = instance();
    QMessageBox box(QMessageBox::Critical, application ? application->title() : QString(), message,
                    QMessageBox::Ok, activeWindow());
    box.exec();
}

void VrellApplication::reportFailure(const std::exception_ptr &failure) noexcept
{
    try {
        const QString message = messageOf(failure);
        VrellApplication *application = instance();
        if (!application) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            return;
        }
        // The box waits for the event being handled to end: a modal loop inside a paint or mouse
        // handler would run further events in the middle of it.
        QMetaObject::invokeMethod(
            application, [application, message] { application->report(message); },
            Qt::QueuedConnection);
    } catch (...) {
        // Nothing is left to tell the user with; the event loop goes on all the same.
        std::fputs("Vrell: a failure could not be reported\n", stderr);
    }
}

bool VrellApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportFailure(std::current_exception());
        return false;
    }
}

void VrellApplication::report(const QString &message)
{
    // A reporter that fails is not asked again about its own failure, which could go on forever.
    try {
        if (reporter_) {
            reporter_(message);
        }
    } catch (...) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}
