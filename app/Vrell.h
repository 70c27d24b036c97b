#pragma once

// The program's start-up routine: runs once, shows the main window and returns the exit code when
// the main window has closed.
int Vrell(int &argc, char **argv);
