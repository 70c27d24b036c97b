#pragma once

#include <QRect>
#include <QWidget>

// What the X server knows of the program's windows, asked of it directly rather than of Qt.
namespace X11Frames {

// How long a test waits for the X server or the window manager to answer, in milliseconds. A
// passing run never waits that long; only a broken one does, and then fails.
inline constexpr int kPatience = 30000;

// Whether a window manager runs on the display: it announces itself on the root window.
bool windowManagerRuns();

// The outer frame of a top-level window on the screen, as the window manager draws it: the
// window's topmost ancestor below the root, border included.
QRect outerFrame(const QWidget &window);

// Asks the window manager to close the window, as its close box and Alt+F4 do.
void askWindowManagerToClose(const QWidget &window);

} // namespace X11Frames
