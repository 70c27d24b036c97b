#include "files/PictureLoad.h"

#include "files/PictureFormat.h"
#include "picture/PictureErrors.h"
#include "picture/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

namespace {

std::string local(const QString &fileName)
{
    return QFile::encodeName(fileName).toStdString();
}

} // namespace

PictureLoad::PictureLoad(const QString &fileName, Purpose purpose, int side,
                         const PictureLimits &limits, QObject *parent)
    : QObject(parent), fileName_(fileName)
{
    const std::string localName = local(fileName);
    try {
        const RegularFile file(localName);
        const PictureFormat format = PictureFormat::ofFile(file.descriptor());
        switch (format.kind) {
        case PictureFormat::Kind::Bitmap:
            readBitmap(localName, purpose, side, limits);
            return;
        case PictureFormat::Kind::TurnedAway:
            throw unsupportedFormatError(localName, format.name.toStdString());
        case PictureFormat::Kind::Foreign:
            decoding_ = std::make_unique<SandboxedDecoding>(file.descriptor(), format.name,
                                                            fileName, purpose, side, limits);
            connect(decoding_.get(), &SandboxedDecoding::finished, this, &PictureLoad::finished);
            return;
        }
    } catch (const PictureError &error) {
        finishNow(std::make_unique<PictureError>(error));
    }
}

PictureLoad::~PictureLoad() = default;

bool PictureLoad::isFinished() const
{
    return finishedNow_ || (decoding_ && decoding_->isFinished());
}

void PictureLoad::waitForFinished()
{
    if (decoding_) {
        decoding_->waitForFinished();
    }
}

const PictureError *PictureLoad::error() const
{
    if (error_) {
        return error_.get();
    }
    return decoding_ ? decoding_->error() : nullptr;
}

void PictureLoad::throwIfFailed() const
{
    if (const PictureError *failure = error()) {
        throw *failure;
    }
}

void PictureLoad::applyTo(Picture &picture)
{
    throwIfFailed();
    if (decoding_) {
        picture.setPixels(decoding_->width(), decoding_->height(), decoding_->takePixels());
        return;
    }
    picture.swap(picture_);
}

Thumbnail PictureLoad::takeThumbnail()
{
    throwIfFailed();
    if (!decoding_) {
        return std::move(thumbnail_);
    }
    Thumbnail thumbnail;
    thumbnail.pictureWidth = decoding_->pictureWidth();
    thumbnail.pictureHeight = decoding_->pictureHeight();
    thumbnail.width = decoding_->width();
    thumbnail.height = decoding_->height();
    const PixelVector pixels = decoding_->takePixels();
    thumbnail.pixels.assign(pixels.begin(), pixels.end());
    return thumbnail;
}

void PictureLoad::readBitmap(const std::string &localName, Purpose purpose, int side,
                             const PictureLimits &limits)
{
    // The bitmap reader is the program's own, bounded and quick: it reads at once.
    try {
        if (purpose == Purpose::Preview) {
            thumbnail_ = thumbnailOfFile(localName, side, limits);
        } else {
            picture_.loadFromFile(localName, limits);
        }
        finishNow(nullptr);
    } catch (const PictureError &error) {
        finishNow(std::make_unique<PictureError>(error));
    }
}

void PictureLoad::finishNow(std::unique_ptr<PictureError> error)
{
    error_ = std::move(error);
    finishedNow_ = true;
    if (QCoreApplication::instance()) {
        QMetaObject::invokeMethod(this, &PictureLoad::finished, Qt::QueuedConnection);
    }
}
