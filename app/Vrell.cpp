#include "app/Vrell.h"

#include "app/VrellApplication.h"
#include "windows/Main.h"

int Vrell(int &argc, char **argv)
{
    VrellApplication application(argc, argv);
    // The title names the program on the task bar and captions the error boxes.
    application.setTitle(QStringLiteral("ゾルヴァン"));
    application.setHelpFile(QStringLiteral(".\\Vrell.hlp"));
    TfrmMain mainWindow;
    mainWindow.show();
    // Closing the main window ends the loop: the windows it owns do not keep the program alive.
    return application.exec();
}
