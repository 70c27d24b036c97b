#include "forms/ProgramIconEngine.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace {

// The largest image of the icon resource; anything larger is served by the 256-pixel image.
constexpr int kLargestResourceSide = 48;

} // namespace

QIcon ProgramIconEngine::icon()
{
    return QIcon(new ProgramIconEngine);
}

QPixmap ProgramIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return imagesFor(size).pixmap(size, mode, state);
}

void ProgramIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                              QIcon::State state)
{
    imagesFor(rect.size()).paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize ProgramIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return imagesFor(size).actualSize(size, mode, state);
}

QList<QSize> ProgramIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    // The window system takes every size listed here when a window is made: the 256-pixel image
    // stays out, so that no window's first frame waits for it.
    return imagesFor(QSize(kLargestResourceSide, kLargestResourceSide)).availableSizes(mode, state);
}

QIconEngine *ProgramIconEngine::clone() const
{
    return new ProgramIconEngine(*this);
}

QString ProgramIconEngine::key() const
{
    return QStringLiteral("ProgramIconEngine");
}

QIcon &ProgramIconEngine::imagesFor(QSize size)
{
    if (size.width() <= kLargestResourceSide && size.height() <= kLargestResourceSide) {
        if (resourceImages_.isNull()) {
            resourceImages_ = QIcon(QStringLiteral(":/icons/vrell.ico"));
        }
        return resourceImages_;
    }
    if (largeImage_.isNull()) {
        // Named outright, the format needs no search through Qt's image plugins, which would load
        // every one of them.
        QImageReader reader(QStringLiteral(":/icons/vrell-256.png"), "png");
        reader.setAutoDetectImageFormat(false);
        largeImage_.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return largeImage_;
}
