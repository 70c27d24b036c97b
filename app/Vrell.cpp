#include "app/Vrell.h"

#include "app/CommandLine.h"
#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"
#include "windows/Main.h"

#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

// When the program starts a helper for the pictures it will open: once the window is up and the
// start-up's work is done, not in its way.
constexpr int kHelperReadyAfterMilliseconds = 1000;

} // namespace

void openGivenPictures(TfrmMain &window, const QStringList &files)
{
    if (files.isEmpty()) {
        return;
    }
    if (files.size() > 1) {
        // Each name in corner brackets, so that names with spaces stay apart.
        QStringList left;
        for (const QString &file : files.mid(1)) {
            left.append(QStringLiteral("「%1」").arg(file));
        }
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("vrell: 開くのは最初のファイルだけです。開かないファイル: %1")
                         .arg(left.join(QStringLiteral("、")))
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
    VrellApplication application(argc, argv);
    // The title names the program on the task bar and captions the error boxes.
    application.setTitle(QStringLiteral("ゾルヴァン"));
    application.setHelpFile(QStringLiteral(".\\Vrell.hlp"));
    TfrmMain mainWindow;
    mainWindow.show();
    openGivenPictures(mainWindow, commandLine.files());
    QTimer::singleShot(kHelperReadyAfterMilliseconds, &application,
                       [] { HelperProgram::keepSpare(true); });
    // Closing the main window ends the loop: the windows it owns do not keep the program alive.
    return application.exec();
}
