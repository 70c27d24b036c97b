#pragma once

#include <QSize>

class QWidget;

// The frame of picture-size mode: the window keeps one outer size whatever is done to its frame,
// while the window manager may still minimise and maximise it, and restoring brings back that size.
//
// Where the window system honours size increments (X11), the hints say that the window grows only
// in steps larger than any screen, starting from its own size. No frame drag reaches another size,
// yet the window manager still counts the window as resizable, so it keeps offering maximise, which
// ignores increments. Equal minimum and maximum sizes would fix the frame just as well, but X11
// window managers take them to mean that the window cannot be maximised either. Elsewhere (Wayland
// has no increments) equal minimum and maximum sizes are all there is.
//
// While a window fills the screen (maximised or full screen) it has no size limits, and sizes and
// limits asked for in the meantime take effect once it is back at a size of its own: a Wayland
// compositor ends a client whose maximised window is not of the size it was given, and Qt would
// give the window its limits on the spot. Qt's own title bar on Wayland offers maximise also for a
// window of equal minimum and maximum sizes; its limits are lifted as soon as Qt asks for it.
void fixFrame(QWidget &window, QSize outerSize);

// Back to a frame that can be dragged to any size the window's layout allows. Every window starts
// with such a frame.
void freeFrame(QWidget &window);

// Resizes the window, or, while it fills the screen, once it is back at a size of its own.
void resizeFrame(QWidget &window, QSize size);

// The size limits that a window's frame is to have when it does not fill the screen.
struct FrameLimits
{
    QSize minimum;
    QSize maximum;
};

// Holds the frame at its present size while the window takes no input, in either mode: equal
// minimum and maximum sizes, which every window system honours. A window that fills the screen
// keeps the size the window system gave it. Returns the limits the window had, for releaseFrame.
FrameLimits holdFrame(QWidget &window);

// Gives back the limits that holdFrame found.
void releaseFrame(QWidget &window, const FrameLimits &limits);
