#pragma once

#include "core/PaintTarget.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QWidget>
#include <vector>

class Picture;

// The main window's client area and its canvas. A repaint fills the area with the background
// colour and asks the paint handler to draw; the handler draws the picture, which the canvas then
// shows straight from the picture's own pixels instead of keeping a copy. Cuts and drips paint
// every pixel on the canvas and then on the picture, so inside the picture both hold the same
// pixels; the canvas keeps only the pixels it shows that the picture does not hold (painted where
// the picture does not reach, or on the canvas alone), until the next repaint takes them away.
// Pixels set since the last flush reach the screen together, as one update of the tiles that hold
// them, never as a repaint of the window. Mouse and size events are passed on as signals, so the
// window's handlers see client coordinates.
class WindowCanvas : public QWidget, public PaintTarget
{
    Q_OBJECT

public:
    // The side of the square tiles in which changed pixels reach the screen.
    static constexpr int kUpdateTile = 16;

    explicit WindowCanvas(QWidget *parent = nullptr);

    // A pixel outside the client area is ignored. It shows at the next flushUpdates().
    void setPixel(int x, int y, TColor color) override;
    // Shows picture with its top-left corner at the client origin, read from its own pixels
    // whenever the area is painted, until the next repaint. For the paint handler and the
    // commands; the picture must stay alive until then. A client pixel shows pixelRatio picture
    // pixels along each side: a picture of the screen's device pixels, with the screen's device
    // pixel ratio, shows each of them on its own device pixel. Positions stay client positions:
    // a pixel set on the canvas covers all the picture pixels under it.
    void drawPicture(const Picture &picture, qreal pixelRatio = 1);
    // Throws away what was painted: the next paint starts from the background colour and runs the
    // paint handler.
    void invalidate();
    // Invalidates and paints at once; nothing happens while the window is not shown.
    void repaintNow();
    // Sends the pixels set since the last flush to the screen in one update. The window flushes
    // after every handler; a pixel set elsewhere is flushed once the event loop comes round.
    void flushUpdates();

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
    // The part of the client area the drawn picture covers; empty when none is drawn.
    QRect pictureArea() const;
    // The picture's pixel at the top-left of a client pixel inside pictureArea().
    QRgb picturePixel(QPoint at) const;
    void forgetPainted();
    void scheduleFlush();

    struct Change
    {
        QPoint at;
        QRgb color;
    };

    // The picture drawn since the last repaint, or null.
    const Picture *picture_ = nullptr;
    qreal pixelRatio_ = 1;
    // The pixels shown that the picture does not hold, painted since the last repaint.
    QHash<QPoint, QRgb> ownPixels_;
    // Pixels set since the last flush, in the order they were set.
    std::vector<Change> changed_;
    // The tiles of the changed pixels, possibly repeated, then merged into runs along tile rows;
    // kept so that a flush, once a tick, reuses their memory.
    std::vector<QPoint> tiles_;
    std::vector<QRect> runs_;
    bool needsRepaint_ = true;
    bool repainting_ = false;
    bool flushScheduled_ = false;
};
