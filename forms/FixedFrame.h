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
void fixFrame(QWidget &window, QSize outerSize);

// Back to a frame that can be dragged to any size the window's layout allows.
void freeFrame(QWidget &window);

// The size limits of a window's frame, as holdFrame found them.
struct FrameLimits
{
    QSize minimum;
    QSize maximum;
};

// Holds the frame at its present size while the window takes no input, in either mode: equal
// minimum and maximum sizes, which every window system honours. Returns the limits the window had,
// for releaseFrame.
FrameLimits holdFrame(QWidget &window);

// Gives back the limits that holdFrame found.
void releaseFrame(QWidget &window, const FrameLimits &limits);
