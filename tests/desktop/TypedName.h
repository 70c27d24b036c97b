#pragma once

#include <QString>

// Presses Ctrl+S and types name on the keyboard as a person does, with xdotool through the X
// server (a window manager's, or the X11 back end of a compositor that runs on it), and returns
// what the save dialog's file name line holds then; the dialog is cancelled. The keys go to the
// window that has the keyboard: the save dialog must open there and take the rest. What a dialog
// without the keyboard gets of the typing is nothing.
QString nameTypedIntoSaveDialog(const QString &name);
