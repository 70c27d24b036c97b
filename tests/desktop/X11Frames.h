#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

// What the X server knows of the program's windows, asked of it directly rather than of Qt.
namespace X11Frames {

// Whether a window manager runs on the display: it announces itself on the root window.
bool windowManagerRuns();

// Whether the window manager frames new windows by now: it announces itself before it has taken
// over the screen, and a window mapped in between stays without a frame for good. Maps a window of
// one pixel out of sight, looks whether it has been put into a frame, and destroys it again.
bool windowManagerFramesWindows();

// Whether Qt has heard of the window manager's frame around a top-level window.
bool isFramed(const QWidget &window);
// The outer frame of a top-level window on the screen, as the window manager draws it: the
// window's topmost ancestor below the root, border included.
QRect outerFrame(const QWidget &window);

// Asks the window manager to close the window, as its close box and Alt+F4 do.
void askWindowManagerToClose(const QWidget &window);

// What the whole screen shows now, read from the X server's root window with everything on it, in
// the server's own pixels. Null when it cannot be read.
QImage screenImage();

// Where the top-level window's own area (frame left out) begins on the screen, in the server's own
// pixels, which at a display scale other than 1 need not be the scaled position that Qt gives.
QPoint windowOrigin(const QWidget &window);

// Where the pointer is on the screen, in the server's own pixels.
QPoint pointerPosition();

} // namespace X11Frames
