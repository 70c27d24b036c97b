#pragma once

#include <QString>

// Where the keys are pressed.
enum class Keyboard
{
    // The X server's, with xdotool: under a window manager, or for a compositor that runs on the
    // X server.
    XServer,
    // A Wayland compositor's virtual keyboard, with wtype.
    Wayland,
};

// Presses Ctrl+S and types name on the keyboard as a person does, and returns what the save
// dialog's file name line holds then; the dialog is cancelled. The keys go to the window that has
// the keyboard: the save dialog must open there and take the rest. What a dialog without the
// keyboard gets of the typing is nothing.
QString nameTypedIntoSaveDialog(const QString &name, Keyboard keyboard = Keyboard::XServer);
