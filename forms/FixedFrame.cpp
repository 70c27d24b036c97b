#include "forms/FixedFrame.h"

#include <QGuiApplication>
#include <QSize>
#include <QString>
#include <QWidget>

namespace {

// QWidget keeps size increments in 16 bits, and X11 sizes end at the same bound, so one step this
// large leads off every screen.
constexpr int kFrameStep = 32767;

// X11 window managers honour size increments; the offscreen platform stands in for X11 in the
// tests, where no frame is ever dragged.
bool honoursSizeIncrements()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"xcb" || platform == u"offscreen";
}

} // namespace

void fixFrame(QWidget &window, QSize outerSize)
{
    if (!honoursSizeIncrements()) {
        window.setFixedSize(outerSize);
        return;
    }
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.setBaseSize(outerSize);
    window.setSizeIncrement(kFrameStep, kFrameStep);
    window.setMinimumSize(outerSize);
}

void freeFrame(QWidget &window)
{
    window.setSizeIncrement(0, 0);
    window.setBaseSize(0, 0);
    // A minimum of 0 x 0 counts as none, so the layout's own minimum applies again.
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

FrameLimits holdFrame(QWidget &window)
{
    const FrameLimits limits{window.minimumSize(), window.maximumSize()};
    window.setFixedSize(window.size());
    return limits;
}

void releaseFrame(QWidget &window, const FrameLimits &limits)
{
    window.setMinimumSize(limits.minimum);
    window.setMaximumSize(limits.maximum);
}
