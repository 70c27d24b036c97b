#include "windows/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QSize kViewerSize(560, 600);

// The viewer that is open, if any: one serves every request.
QPointer<HelpViewer> openViewer;

QString &theHelpFile()
{
    static QString fileName;
    return fileName;
}

} // namespace

HelpViewer::HelpViewer(QWidget *parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser)
{
    setObjectName(QStringLiteral("helpViewer"));
    setWindowTitle(tr("ゾルヴァン ヘルプ"));
    setAttribute(Qt::WA_DeleteOnClose);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(kViewerSize);
}

QString HelpViewer::helpFile()
{
    return theHelpFile();
}

void HelpViewer::setHelpFile(const QString &fileName)
{
    theHelpFile() = fileName;
}

HelpViewer *HelpViewer::helpCommand(int command, QWidget *caller)
{
    return showHelp(caller, theHelpFile(), command);
}

HelpViewer *HelpViewer::showHelp(QWidget *caller, const QString &fileName, int command)
{
    if (!openViewer) {
        // A window of its own, owned by no other, so that nobody waits for it and it stays usable
        // while the main window is disabled. It does not keep the program running by itself and
        // goes when the window that asked for it goes.
        openViewer = new HelpViewer;
        openViewer->setAttribute(Qt::WA_QuitOnClose, false);
        if (caller) {
            QObject::connect(caller->window(), &QObject::destroyed,
                             [viewer = openViewer] { delete viewer.data(); });
        }
    }
    openViewer->open(fileName);
    if (command == HELP_FINDER) {
        openViewer->browser_->scrollToAnchor(QString());
        openViewer->browser_->moveCursor(QTextCursor::Start);
    }
    openViewer->show();
    openViewer->raise();
    openViewer->activateWindow();
    return openViewer;
}

HelpViewer *HelpViewer::current()
{
    return openViewer;
}

QStringList HelpViewer::searchFolders()
{
    QStringList folders{QDir::currentPath(), QCoreApplication::applicationDirPath()};
#ifdef VRELL_DATADIR
    folders << QStringLiteral(VRELL_DATADIR);
#endif
    // A program started from its own folder would otherwise look there twice, and the message
    // about a missing file would name that folder twice.
    for (QString &folder : folders) {
        folder = QDir::cleanPath(folder);
    }
    folders.removeDuplicates();
    return folders;
}

QString HelpViewer::locate(const QString &fileName)
{
    // The name comes Windows-style, ".\Vrell.hlp": a backslash is a folder separator here too.
    const QString name =
        QDir::cleanPath(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (name.isEmpty()) {
        return {};
    }
    if (QDir::isAbsolutePath(name)) {
        return QFileInfo(name).isFile() ? name : QString();
    }
    for (const QString &folder : searchFolders()) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return {};
}

QString HelpViewer::shownText() const
{
    return browser_->toPlainText();
}

QString HelpViewer::translatedName(const QString &fileName)
{
    // The help in the language the program speaks lies beside the Japanese one, its suffix
    // translated: "Vrell.hlp" and "Vrell.en.hlp".
    const QString suffix = QStringLiteral(".hlp");
    const QString translated = tr(".hlp", "the suffix of the help file in this language");
    if (translated == suffix || !fileName.endsWith(suffix, Qt::CaseInsensitive)) {
        return fileName;
    }
    return fileName.left(fileName.size() - suffix.size()) + translated;
}

void HelpViewer::open(const QString &fileName)
{
    // The help in the program's language where there is one, else the one named.
    QString path = locate(translatedName(fileName));
    if (path.isEmpty()) {
        path = locate(fileName);
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        browser_->setPlainText(tr("ヘルプファイル %1 が見つかりません。\n\n探した場所:\n%2")
                                   .arg(fileName, searchFolders().join(QLatin1Char('\n'))));
        return;
    }
    browser_->setSearchPaths({QFileInfo(path).absolutePath()});
    browser_->setMarkdown(QString::fromUtf8(file.readAll()));
}
