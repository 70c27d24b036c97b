#pragma once

#include <QStringList>

class TfrmMain;

// The program's start-up routine: answers a command line that asks for no window (--help,
// --version, a wrong option), or runs once, shows the main window with the picture named on the
// command line, and returns the exit code when the main window has closed.
int Vrell(int &argc, char **argv);

// Opens the first of the files named on the command line in the window, as Open opens a picture,
// once the event loop runs; a line on standard error names the files left.
void openGivenPictures(TfrmMain &window, const QStringList &files);
