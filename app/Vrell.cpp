#include "app/Vrell.h"

#include "app/VrellApplication.h"
#include "files/SandboxedDecoding.h"
#include "windows/Main.h"

#include <QTimer>

namespace {

// When the program starts a helper for the pictures it will open: once the window is up and the
// start-up's work is done, not in its way.
constexpr int kHelperReadyAfterMilliseconds = 1000;

} // namespace

int Vrell(int &argc, char **argv)
{
    VrellApplication application(argc, argv);
    // The title names the program on the task bar and captions the error boxes.
    application.setTitle(QStringLiteral("ゾルヴァン"));
    application.setHelpFile(QStringLiteral(".\\Vrell.hlp"));
    TfrmMain mainWindow;
    mainWindow.show();
    QTimer::singleShot(kHelperReadyAfterMilliseconds, &application,
                       [] { SandboxedDecoding::keepHelperReady(true); });
    // Closing the main window ends the loop: the windows it owns do not keep the program alive.
    return application.exec();
}
