#include "app/VrellApplication.h"

#include "app/DialogsTakeTheKeyboard.h"
#include "app/EnterPressesButton.h"
#include "app/ProgramIconEngine.h"
#include "app/ProgramLanguage.h"
#include "app/ProgramStyle.h"
#include "core/ProgramVersion.h"
#include "windows/ErrorGuard.h"
#include "windows/HelpViewer.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QStringList>
#include <QStyle>
#include <csignal>
#include <exception>

namespace {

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

} // namespace

VrellApplication::VrellApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The resources live in a static library; naming them here keeps the linker from dropping them.
    Q_INIT_RESOURCE(vrell);

    setApplicationName(QStringLiteral("Vrell"));
    setApplicationVersion(QString::fromLatin1(kProgramVersion));
    setOrganizationName(QStringLiteral("Q.V.Z."));
    // Ties the windows to the desktop entry jp.qvz.Vrell.desktop, and so to its name and icon; the
    // name is also the program's AppStream id.
    setDesktopFileName(QStringLiteral("jp.qvz.Vrell"));

    // The style the user or the desktop chose, which style() makes on first call.
    setStyle(new ProgramStyle(style()->name()));
    setFont(programFont());
    // Before any window exists: a widget takes the default locale when it is made.
    installLanguage(*this, userLanguage(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    installEventFilter(new EnterPressesButton(this));
    installEventFilter(new DialogsTakeTheKeyboard(this));

    setWindowIcon(ProgramIconEngine::icon());

    // Under a limit on the size of files (RLIMIT_FSIZE) the system ends a process that writes past
    // it, unless the process ignores the signal; then the write fails, and the save says so and
    // keeps what it was saving, a recording included.
    std::signal(SIGXFSZ, SIG_IGN);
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

QString VrellApplication::title() const
{
    return ErrorGuard::caption();
}

void VrellApplication::setTitle(const QString &title)
{
    ErrorGuard::setCaption(title);
}

QString VrellApplication::helpFile() const
{
    return HelpViewer::helpFile();
}

void VrellApplication::setHelpFile(const QString &fileName)
{
    HelpViewer::setHelpFile(fileName);
}

bool VrellApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorGuard::reportFailure(std::current_exception());
        return false;
    }
}
