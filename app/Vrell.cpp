#include "app/Vrell.h"

#include "app/CommandLine.h"
#include "app/ProgramLanguage.h"
#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"
#include "windows/Main.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// When the program starts a helper for the pictures it will open: once the window is up and the
// start-up's work is done, not in its way.
constexpr int kHelperReadyAfterMilliseconds = 1000;

const char *const kNoDisplay =
    QT_TRANSLATE_NOOP("Vrell", "vrell: ウィンドウを表示する画面が見つかりません。X11 なら DISPLAY "
                               "に、Wayland なら WAYLAND_DISPLAY に画面を指定して起動してください"
                               "（例: DISPLAY=:0 vrell）\n");
const char *const kOnlyTheFirstFile =
    QT_TRANSLATE_NOOP("Vrell", "vrell: 開くのは最初のファイルだけです。開かないファイル: %1");
// Each file name in quotation marks, so that names with spaces stay apart, and the list's
// separator.
const char *const kQuotedFile = QT_TRANSLATE_NOOP("Vrell", "「%1」");
const char *const kFileSeparator = QT_TRANSLATE_NOOP("Vrell", "、");
const char *const kTitle = QT_TRANSLATE_NOOP("TfrmMain", "ゾルヴァン");

// The message of a missing display in the user's language, read from the program's catalogue
// before the application object exists: it is said while that object starts.
QByteArray g_noDisplay;

QtMessageHandler g_qtMessages = nullptr;

// Qt ends the program (qFatal, then abort) when no platform plugin can show windows: no display is
// set, or the one set cannot be reached. While the application object starts, the program says so
// itself, in the user's language and with how to give one, and ends with status 1; Qt's other
// messages go where they went.
void sayNoDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (g_qtMessages) {
            g_qtMessages(type, context, message);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        }
        return;
    }
    std::fputs(g_noDisplay.constData(), stderr);
    std::_Exit(1);
}

} // namespace

void openGivenPictures(TfrmMain &window, const QStringList &files)
{
    if (files.isEmpty()) {
        return;
    }
    if (files.size() > 1) {
        QStringList left;
        for (const QString &file : files.mid(1)) {
            left.append(QCoreApplication::translate("Vrell", kQuotedFile).arg(file));
        }
        std::fprintf(stderr, "%s\n",
                     QCoreApplication::translate("Vrell", kOnlyTheFirstFile)
                         .arg(left.join(QCoreApplication::translate("Vrell", kFileSeparator)))
                         .toLocal8Bit()
                         .constData());
    }
    // Once the window is up: a picture that takes a while to read, or a message box, shows over
    // it.
    QTimer::singleShot(0, &window,
                       [&window, file = files.front()] { window.openGivenPicture(file); });
}

int Vrell(int &argc, char **argv)
{
    // Answered before Qt starts, so that neither a window nor a display is needed.
    const CommandLine commandLine = CommandLine::parse(argc, argv);
    if (const std::optional<int> status = commandLine.answer()) {
        return *status;
    }
    // A picture to open at once has its helper started while Qt and the window start, so that
    // the window neither starts one nor waits for bubblewrap to be tried.
    if (!commandLine.files().isEmpty()) {
        HelperProgram::keepSpare(true);
    }
    // Qt takes its own options (-platform, -style, ...) from what it is given; after "--" nothing
    // is an option, Qt's included, and the files are the command line's. So Qt is given only what
    // comes before.
    int qtArgc = argc;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            qtArgc = i;
            break;
        }
    }
    g_noDisplay = earlyText("Vrell", kNoDisplay).toLocal8Bit();
    g_qtMessages = qInstallMessageHandler(sayNoDisplay);
    VrellApplication application(qtArgc, argv);
    qInstallMessageHandler(g_qtMessages);
    // The title names the program on the task bar and captions the error boxes.
    application.setTitle(QCoreApplication::translate("TfrmMain", kTitle));
    application.setHelpFile(QStringLiteral(".\\Vrell.hlp"));
    TfrmMain mainWindow;
    mainWindow.show();
    openGivenPictures(mainWindow, commandLine.files());
    QTimer::singleShot(kHelperReadyAfterMilliseconds, &application,
                       [] { HelperProgram::keepSpare(true); });
    // Closing the main window ends the loop: the windows it owns do not keep the program alive.
    return application.exec();
}
