#pragma once

#include <QRect>
#include <QWidget>

class QCloseEvent;
class WindowCanvas;

// The desktop being cut: a frameless window over the whole of one screen whose canvas shows the
// captured screen pixel for pixel, so that it looks like the desktop itself until the knife goes
// in. The main window binds the canvas to its handlers as it binds its own, and the window's keys
// to its commands; the window itself only tells when the user wants to leave it.
class TfrmDesktop : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmDesktop(QWidget *parent = nullptr);

    WindowCanvas *canvas() const { return canvas_; }

    // Shows the window full screen over the screen at geometry, in the coordinates of the
    // program's windows.
    void showOver(const QRect &geometry);

signals:
    // Esc, or the window manager's request to close the window (its Alt+F4): the user wants the
    // main window back.
    void leaveRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WindowCanvas *canvas_ = nullptr;
};
