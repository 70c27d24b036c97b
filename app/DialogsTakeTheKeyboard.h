#pragma once

#include <QObject>

// A dialog the program opens asks the window system to activate it as it appears, so that it
// gets the keyboard at once: a name typed into the save dialog goes into it, without a click
// first. Window managers and compositors give a new window the keyboard by their own rules, and
// some give none to a dialog over a full-screen window (the desktop being cut); on Wayland the
// request goes through the compositor's activation protocol, where it has one
// (WaylandActivation.h).
//
// Installed on the application, it sees every window as it is shown.
class DialogsTakeTheKeyboard : public QObject
{
    Q_OBJECT

public:
    explicit DialogsTakeTheKeyboard(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
