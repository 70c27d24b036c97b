#include "app/ProgramIconEngine.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <utility>

namespace {

// The largest image of the icon resource; anything larger is served by the 256-pixel image.
constexpr int kLargestResourceSide = 48;

} // namespace

QIcon ProgramIconEngine::icon()
{
    return icon(QStringLiteral(":/icons/vrell.ico"), QStringLiteral(":/icons/vrell-256.png"));
}

QIcon ProgramIconEngine::icon(const QString &smallImages, const QString &largeImage)
{
    return QIcon(new ProgramIconEngine(smallImages, largeImage));
}

ProgramIconEngine::ProgramIconEngine(QString smallImages, QString largeImage)
    : smallImagesFile_(std::move(smallImages)), largeImageFile_(std::move(largeImage))
{}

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
        if (!smallImagesTried_) {
            smallImagesTried_ = true;
            smallImages_ = QIcon(smallImagesFile_);
            // An icon made from a file that cannot be read is not null, only without images.
            if (smallImages_.availableSizes().isEmpty()) {
                qWarning("Vrell: cannot read the program's icon %s",
                         qUtf8Printable(smallImagesFile_));
            }
        }
        return smallImages_;
    }
    if (!largeImageTried_) {
        largeImageTried_ = true;
        // Named outright, the format needs no search through Qt's image plugins, which would load
        // every one of them.
        QImageReader reader(largeImageFile_, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) {
            qWarning("Vrell: cannot read the program's icon %s: %s",
                     qUtf8Printable(largeImageFile_), qUtf8Printable(reader.errorString()));
        } else {
            largeImage_.addPixmap(QPixmap::fromImage(image));
        }
    }
    return largeImage_;
}
