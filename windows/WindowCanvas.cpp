#include "windows/WindowCanvas.h"

#include "files/PictureImage.h"
#include "picture/Picture.h"

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Fills in the pages of a paint device's memory before it is painted all over. The first touch of
// fresh memory costs a page fault for every 4 KiB page, and on virtual machines a fault costs more
// than copying the page's pixels: a repaint after the window has grown, when Qt has just made a
// fresh buffer of the window's size, took most of its time in them. One call has the kernel fill
// in every page without a fault each. Only advice: where the kernel does not know it, nothing
// happens.
void populateForPainting(QPaintDevice *device)
{
    if (!device || device->devType() != QInternal::Image) {
        return;
    }
    const QImage &image = *static_cast<const QImage *>(device);
    if (image.isNull()) {
        return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(image.constBits());
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t firstPage = start / pageSize * pageSize;
    ::madvise(reinterpret_cast<void *>(firstPage),
              static_cast<std::size_t>(start - firstPage) +
                  static_cast<std::size_t>(image.sizeInBytes()),
              MADV_POPULATE_WRITE);
}

} // namespace

WindowCanvas::WindowCanvas(QWidget *parent) : QWidget(parent)
{
    // Moves reach the handler whether a button is held or not.
    setMouseTracking(true);
    // Every paint covers its whole region, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WindowCanvas::setPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        return;
    }
    // A repaint is due, and it shows the picture and nothing else.
    if (needsRepaint_) {
        return;
    }
    changed_.push_back({QPoint(x, y), qRgb(redOf(color), greenOf(color), blueOf(color))});
    scheduleFlush();
}

void WindowCanvas::drawPicture(const Picture &picture, qreal pixelRatio)
{
    picture_ = &picture;
    pixelRatio_ = pixelRatio;
    // A repaint is about to show the whole area anyway.
    if (repainting_) {
        return;
    }
    // The picture covers whatever was painted where it reaches now, also since the last flush.
    const QRect area = pictureArea();
    ownPixels_.removeIf([&area](const auto &pixel) { return area.contains(pixel.key()); });
    std::erase_if(changed_, [&area](const Change &change) { return area.contains(change.at); });
    update(area);
}

void WindowCanvas::invalidate()
{
    forgetPainted();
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
    // Whether the picture holds a pixel is asked only now: cuts and drips paint the canvas before
    // the picture, and the flush comes after the handler, when both are painted.
    const QRect shown = pictureArea();
    tiles_.clear();
    for (const auto &[at, color] : changed_) {
        if (shown.contains(at) && picturePixel(at) == color) {
            ownPixels_.remove(at);
        } else {
            ownPixels_.insert(at, color);
        }
        tiles_.emplace_back(at.x() / kUpdateTile, at.y() / kUpdateTile);
    }
    changed_.clear();

    // A tick sets a thousand pixels or more, scattered over the area. Every rectangle of an update
    // costs the program and the X server a request of its own, while copying a whole tile costs
    // little more than copying one pixel, so the update is made of the tiles that hold the pixels.
    // Sorted top to bottom and left to right, the tiles merge into runs along tile rows, which is
    // a region's own banded form: the region is built in one pass, of a few rectangles a row.
    std::sort(tiles_.begin(), tiles_.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    runs_.clear();
    for (const QPoint tile : tiles_) {
        const QRect rect(tile * kUpdateTile, QSize(kUpdateTile, kUpdateTile));
        if (!runs_.empty() && runs_.back().top() == rect.top() &&
            runs_.back().right() + 1 >= rect.left()) {
            runs_.back().setRight(std::max(runs_.back().right(), rect.right()));
        } else {
            runs_.push_back(rect);
        }
    }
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

void WindowCanvas::paintEvent(QPaintEvent *event)
{
    if (needsRepaint_) {
        needsRepaint_ = false;
        if (QBackingStore *store = window()->backingStore()) {
            populateForPainting(store->paintDevice());
        }
        repainting_ = true;
        emit paintRequested();
        repainting_ = false;
    }
    // The painter is clipped to the event's region: only what it covers is copied.
    QPainter painter(this);
    const QRegion &region = event->region();
    const QRect shown = pictureArea();
    if (!shown.isEmpty()) {
        QImage image = imageOfPicture(*picture_);
        image.setDevicePixelRatio(pixelRatio_);
        for (const QRect &rect : region) {
            const QRect part = rect & shown;
            if (part.isEmpty()) {
                continue;
            }
            if (pixelRatio_ == 1) {
                painter.drawImage(part.topLeft(), image, part);
            } else {
                // The source is given in the picture's own pixels; where the picture's ratio is
                // the screen's, each of them lands on a device pixel of its own, unscaled.
                const QRectF source(part.x() * pixelRatio_, part.y() * pixelRatio_,
                                    part.width() * pixelRatio_, part.height() * pixelRatio_);
                painter.drawImage(QRectF(part), image, source);
            }
        }
    }
    const QColor background = palette().color(backgroundRole());
    for (const QRect &rect : region.subtracted(shown)) {
        painter.fillRect(rect, background);
    }
    const QRect bounds = region.boundingRect();
    for (auto pixel = ownPixels_.cbegin(); pixel != ownPixels_.cend(); ++pixel) {
        if (bounds.contains(pixel.key())) {
            painter.fillRect(QRect(pixel.key(), QSize(1, 1)), QColor(pixel.value()));
        }
    }
}

void WindowCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt repaints the whole area after a resize; until then nothing painted is worth keeping.
    forgetPainted();
    emit resized();
}

QRect WindowCanvas::pictureArea() const
{
    if (!picture_) {
        return {};
    }
    // A client pixel that shows any of the picture belongs to it.
    const QSize covered(static_cast<int>(std::ceil(picture_->width() / pixelRatio_)),
                        static_cast<int>(std::ceil(picture_->height() / pixelRatio_)));
    return QRect(QPoint(0, 0), covered) & rect();
}

QRgb WindowCanvas::picturePixel(QPoint at) const
{
    return picture_->pixel(static_cast<int>(at.x() * pixelRatio_),
                           static_cast<int>(at.y() * pixelRatio_));
}

void WindowCanvas::forgetPainted()
{
    // The picture may be replaced or resized before the repaint, so it is not even looked at.
    picture_ = nullptr;
    ownPixels_.clear();
    changed_.clear();
    needsRepaint_ = true;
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
