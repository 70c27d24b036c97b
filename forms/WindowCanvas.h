#pragma once

#include "engine/PaintTarget.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

// The main window's client area and its canvas. What the window shows is kept in an image of the
// client area's size: a repaint fills it with the background colour and asks the paint handler to
// draw on it; cut and drip pixels are set in it one by one. Pixels set since the last flush reach
// the screen together, as one update of exactly those pixels, never as a repaint of the window.
// Mouse and size events are passed on as signals, so the window's handlers see client coordinates.
class WindowCanvas : public QWidget, public PaintTarget
{
    Q_OBJECT

public:
    explicit WindowCanvas(QWidget *parent = nullptr);

    // A pixel outside the client area is ignored. It shows at the next flushUpdates().
    void setPixel(int x, int y, TColor color) override;
    // Copies image with its top-left corner at position; for the paint handler and the commands.
    void drawImage(QPoint position, const QImage &image);
    // Throws away what was painted: the next paint starts from the background colour and runs the
    // paint handler.
    void invalidate();
    // Invalidates and paints at once; nothing happens while the window is not shown.
    void repaintNow();
    // Sends the pixels set since the last flush to the screen in one update. The window flushes
    // after every handler; a pixel set elsewhere is flushed once the event loop comes round.
    void flushUpdates();

    // What the client area shows once the pending updates are painted.
    const QImage &image() const { return screen_; }

signals:
    void mousePressed(QPoint position);
    void mouseMoved(QPoint position);
    void mouseReleased(QPoint position);
    void resized();
    // A repaint has filled the area with the background colour; the paint handler draws now.
    void paintRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleFlush();

    QImage screen_;
    // Pixels set since the last flush, possibly repeated.
    std::vector<QPoint> changed_;
    // The changed pixels merged into runs along rows; kept so that a flush, once a tick, reuses
    // its memory.
    std::vector<QRect> runs_;
    bool needsRepaint_ = true;
    bool repainting_ = false;
    bool flushScheduled_ = false;
};
