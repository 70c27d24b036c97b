#include "files/PictureLoad.h"

#include "files/PictureFormat.h"
#include "files/ProfileConversion.h"
#include "picture/BmpReader.h"
#include "picture/PictureErrors.h"
#include "picture/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <sys/mman.h>
#include <unistd.h>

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
    start(local(fileName), purpose, side, limits);
}

PictureLoad::PictureLoad(const QByteArray &bytes, const QString &name, Purpose purpose, int side,
                         const PictureLimits &limits, QObject *parent)
    : QObject(parent), fileName_(name)
{
    // The bytes become a file in memory, read as any file is, through its descriptor's name.
    const int memory = ::memfd_create("vrell-pasted", MFD_CLOEXEC);
    if (memory < 0 || ::pwrite(memory, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                               0) != static_cast<ssize_t>(bytes.size())) {
        if (memory >= 0) {
            ::close(memory);
        }
        finishNow(std::make_unique<PictureError>(outOfMemoryError()));
        return;
    }
    start("/proc/self/fd/" + std::to_string(memory), purpose, side, limits);
    ::close(memory);
}

void PictureLoad::start(const std::string &path, Purpose purpose, int side,
                        const PictureLimits &limits)
{
    try {
        const RegularFile file(path);
        const PictureFormat format = PictureFormat::ofFile(file.descriptor());
        switch (format.kind) {
        case PictureFormat::Kind::Bitmap:
            readBitmap(path, purpose, side, limits);
            return;
        case PictureFormat::Kind::TurnedAway:
            throw unsupportedFormatError(local(fileName_), format.name.toStdString());
        case PictureFormat::Kind::Foreign:
            decoding_ = std::make_unique<SandboxedDecoding>(file.descriptor(), format.name,
                                                            fileName_, purpose, side, limits);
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
        checkEmbeddedSize();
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
    // The bitmap reader is the program's own, bounded and quick: it reads at once. What it hands
    // on, a colour profile or a PNG or JPEG stream in place of pixels, goes to the helper.
    try {
        if (purpose == Purpose::Preview) {
            Thumbnail thumbnail = thumbnailOfFile(localName, side, limits);
            if (thumbnail.embedded) {
                decodeEmbedded(*thumbnail.embedded, thumbnail.pictureWidth, thumbnail.pictureHeight,
                               purpose, side, limits);
                return;
            }
            convertThroughProfile(thumbnail.pixels, thumbnail.iccProfile);
            thumbnail_ = std::move(thumbnail);
        } else {
            BmpImage image = readBitmapFile(localName, limits);
            if (image.embedded) {
                decodeEmbedded(*image.embedded, image.width, image.height, purpose, side, limits);
                return;
            }
            convertThroughProfile(image.pixels, image.iccProfile);
            picture_.setPixels(std::move(image));
        }
        finishNow(nullptr);
    } catch (const PictureError &error) {
        finishNow(std::make_unique<PictureError>(error));
    }
}

void PictureLoad::decodeEmbedded(const EmbeddedStream &stream, int width, int height,
                                 Purpose purpose, int side, const PictureLimits &limits)
{
    // The stream goes to the helper as a file of its own, in memory.
    const int memory = ::memfd_create("vrell-embedded", MFD_CLOEXEC);
    if (memory < 0 || ::pwrite(memory, stream.bytes.data(), stream.bytes.size(), 0) !=
                          static_cast<ssize_t>(stream.bytes.size())) {
        if (memory >= 0) {
            ::close(memory);
        }
        throw outOfMemoryError();
    }
    embeddedWidth_ = width;
    embeddedHeight_ = height;
    decoding_ = std::make_unique<SandboxedDecoding>(
        memory,
        stream.format == EmbeddedStream::Format::Png ? QByteArray("png") : QByteArray("jpeg"),
        fileName_, purpose, side, limits);
    ::close(memory);
    connect(decoding_.get(), &SandboxedDecoding::finished, this, [this] {
        checkEmbeddedSize();
        emit finished();
    });
}

void PictureLoad::checkEmbeddedSize()
{
    // The stream must be the picture the bitmap's header says it is.
    if (embeddedWidth_ < 0 || !decoding_ || !decoding_->isFinished() || decoding_->error() ||
        error_) {
        return;
    }
    if (decoding_->pictureWidth() != embeddedWidth_ ||
        decoding_->pictureHeight() != embeddedHeight_) {
        error_ = std::make_unique<PictureError>(invalidBitmapError());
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
