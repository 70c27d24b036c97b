#include "forms/WindowCanvas.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <algorithm>

WindowCanvas::WindowCanvas(QWidget *parent) : QWidget(parent)
{
    // Moves reach the handler whether a button is held or not.
    setMouseTracking(true);
    // Every paint covers its whole region from the image, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WindowCanvas::setPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= screen_.width() || y >= screen_.height()) {
        return;
    }
    reinterpret_cast<QRgb *>(screen_.scanLine(y))[x] =
        qRgb(redOf(color), greenOf(color), blueOf(color));
    changed_.emplace_back(x, y);
    scheduleFlush();
}

void WindowCanvas::drawImage(QPoint position, const QImage &image)
{
    if (screen_.isNull() || image.isNull()) {
        return;
    }
    QPainter painter(&screen_);
    painter.drawImage(position, image);
    // A repaint is about to show the whole area anyway.
    if (!repainting_) {
        update(QRect(position, image.size()));
    }
}

void WindowCanvas::invalidate()
{
    needsRepaint_ = true;
    update();
}

void WindowCanvas::repaintNow()
{
    invalidate();
    repaint();
}

void WindowCanvas::flushUpdates()
{
    if (changed_.empty()) {
        return;
    }
    // Sorted top to bottom and left to right, the pixels merge into runs on single rows, which is
    // a region's own banded form: the region is built in one pass instead of by thousands of
    // unions, each costing as much as the region is complex.
    std::sort(changed_.begin(), changed_.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    runs_.clear();
    for (const QPoint pixel : changed_) {
        if (!runs_.empty() && runs_.back().top() == pixel.y() &&
            runs_.back().right() + 1 >= pixel.x()) {
            runs_.back().setRight(std::max(runs_.back().right(), pixel.x()));
        } else {
            runs_.emplace_back(pixel, QSize(1, 1));
        }
    }
    changed_.clear();
    QRegion region;
    region.setRects(runs_.data(), static_cast<int>(runs_.size()));
    update(region);
}

void WindowCanvas::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->position().toPoint());
}

void WindowCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double click as this event only.
    emit mousePressed(event->position().toPoint());
}

void WindowCanvas::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().toPoint());
}

void WindowCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->position().toPoint());
}

void WindowCanvas::paintEvent(QPaintEvent * /*event*/)
{
    if (needsRepaint_) {
        needsRepaint_ = false;
        screen_.fill(palette().color(backgroundRole()));
        repainting_ = true;
        emit paintRequested();
        repainting_ = false;
    }
    // The painter is clipped to the event's region, so only the changed pixels are copied.
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), screen_);
}

void WindowCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt repaints the whole area after a resize; until then the new area shows the background.
    screen_ = QImage(size(), QImage::Format_RGB32);
    screen_.fill(palette().color(backgroundRole()));
    needsRepaint_ = true;
    emit resized();
}

void WindowCanvas::scheduleFlush()
{
    if (flushScheduled_) {
        return;
    }
    flushScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            flushScheduled_ = false;
            flushUpdates();
        },
        Qt::QueuedConnection);
}
