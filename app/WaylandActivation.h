#pragma once

class QWindow;

// Hands the keyboard on to window on a Wayland desktop, through the compositor's activation
// protocol (xdg-activation-v1): the program asks for a token with the serial of its latest input,
// as the client that has the keyboard, and activates the window with it. Compositors that guard
// against windows stealing the keyboard (wlroots' among them) give a new window, such as a dialog
// over a full-screen window, the keyboard only so. Qt 6.4 asks for no such token itself.
//
// Does nothing on other platforms, or where the compositor has no activation protocol.
void requestWaylandActivation(QWindow *window);

// Binds what the activation needs, among it a keyboard that follows the program's keys from now
// on; at start-up, before the first key that may open a window. Does nothing off Wayland.
void prepareWaylandActivation();
