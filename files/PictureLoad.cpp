/*
 * Loads one picture by one of three routes: the bitmap reader's pixels alone, a helper decoding
 * (decoding_), or bitmap pixels followed by a helper colour conversion (conversion_). The
 * constructors choose the route through start(), and no load uses both helpers. Results reach the
 * caller through applyTo() or takeThumbnail(), which first throw a recorded failure and then fold
 * in a finished conversion. Both hand the pixels over by moving or swapping, so a result is taken
 * once. Helper results are processed from the finished signal or from waitForFinished(), whichever
 * comes first.
 */
#include "files/PictureLoad.h"

#include "bmp/BmpReader.h"
#include "files/LocalFileName.h"
#include "files/PictureFormat.h"
#include "files/ProfileConversion.h"
#include "picture/PictureErrors.h"
#include "storage/MemoryFile.h"
#include "storage/RegularFile.h"

#include <QCoreApplication>
#include <QMetaObject>

PictureLoad::PictureLoad(const QString &fileName, Purpose purpose, int side,
                         const PictureLimits &limits, QObject *parent)
    : QObject(parent), fileName_(fileName)
{
    // The path is only for opening the file; messages use fileName_, so a pasted picture is
    // reported by the name it was given.
    start(localFileName(fileName), purpose, side, limits);
}

PictureLoad::PictureLoad(const QByteArray &bytes, const QString &name, Purpose purpose, int side,
                         const PictureLimits &limits, QObject *parent)
    : QObject(parent), fileName_(name)
{
    // The bytes become a file in memory, read as any file is, through its descriptor's name.
    const UniqueFd memory = memoryFileOf(
        "vrell-pasted",
        {std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())))});
    if (!memory.valid()) {
        finishNow(std::make_unique<PictureError>(outOfMemoryError()));
        return;
    }
    // The path works only while memory is open, that is until this constructor returns. That is
    // long enough: the bitmap reader reads within start(), and SandboxedDecoding sends the
    // descriptor to the helper while it is constructed. Descriptor 7, for example, gives
    // "/proc/self/fd/7".
    start("/proc/self/fd/" + std::to_string(memory.get()), purpose, side, limits);
}

void PictureLoad::start(const std::string &path, Purpose purpose, int side,
                        const PictureLimits &limits)
{
    // Failures are stored, not thrown from the constructor: the caller gets an object that is
    // already finished and carries the error.
    try {
        const RegularFile file(path);
        // A file of no bytes holds no picture of any format; the bitmap reader's empty picture
        // would give the window no size at all.
        if (file.size() == 0) {
            throw cannotReadImageError(localFileName(fileName_));
        }
        const PictureFormat format = PictureFormat::ofFile(file.descriptor());
        switch (format.kind) {
        case PictureFormat::Kind::Bitmap:
            readBitmap(path, purpose, side, limits);
            return;
        case PictureFormat::Kind::TurnedAway:
            throw unsupportedFormatError(localFileName(fileName_), format.name.toStdString());
        case PictureFormat::Kind::Foreign:
            // The helper gets the descriptor that was sniffed, so the format name and the decoded
            // bytes come from the same open file.
            decoding_ = std::make_unique<SandboxedDecoding>(file.descriptor(), format.name,
                                                            fileName_, purpose, side, limits);
            // Connecting after construction loses nothing, because SandboxedDecoding queues its
            // finished signal even when it ends while being made.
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
    return finishedNow_ || (decoding_ && decoding_->isFinished()) ||
           (conversion_ && conversion_->isFinished());
}

void PictureLoad::waitForFinished()
{
    // Without an event loop the queued signals never arrive, so the work of their handlers is done
    // here directly. Both steps can be repeated harmlessly if the signal comes later.
    if (decoding_) {
        decoding_->waitForFinished();
        checkEmbeddedSize();
    }
    if (conversion_) {
        conversion_->waitForFinished();
        takeConversion();
    }
}

const PictureError *PictureLoad::error() const
{
    // error_ comes first because an embedded stream can decode without error and still be refused
    // for its size. A failed conversion is not looked at here: the pixels as read remain a valid
    // result.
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
    // The conversion may have finished while its queued signal is still waiting, so its pixels are
    // fetched here too.
    takeConversion();
    if (decoding_) {
        picture.setPixels(decoding_->width(), decoding_->height(), decoding_->takePixels());
        return;
    }
    // After the swap picture_ holds the caller's former picture, so a second call would give that
    // back.
    picture.swap(picture_);
}

Thumbnail PictureLoad::takeThumbnail()
{
    throwIfFailed();
    takeConversion();
    if (!decoding_) {
        return std::move(thumbnail_);
    }
    Thumbnail thumbnail;
    thumbnail.pictureWidth = decoding_->pictureWidth();
    thumbnail.pictureHeight = decoding_->pictureHeight();
    thumbnail.width = decoding_->width();
    thumbnail.height = decoding_->height();
    const PixelVector pixels = decoding_->takePixels();
    // Thumbnail keeps its pixels in another container type than PixelVector, so they are copied.
    // They are empty when the helper gave up on the thumbnail but the picture's size was known.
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
            // An embedded stream leaves no pixels to keep: the decoding supplies the whole result,
            // and only the header's size is carried along for the later check.
            if (thumbnail.embedded) {
                decodeEmbedded(*thumbnail.embedded, thumbnail.pictureWidth, thumbnail.pictureHeight,
                               purpose, side, limits);
                return;
            }
            thumbnail_ = std::move(thumbnail);
            // A thumbnail can carry a profile and no pixels, when only the size is shown; then
            // there is nothing to convert. The same test guards the whole picture below.
            if (!thumbnail_.iccProfile.empty() && !thumbnail_.pixels.empty()) {
                convertBitmapColours(thumbnail_.pixels, thumbnail_.width, thumbnail_.height,
                                     thumbnail_.iccProfile, purpose, limits);
                return;
            }
        } else {
            BmpImage image = readBitmapFile(localName, limits);
            if (image.embedded) {
                decodeEmbedded(*image.embedded, image.width, image.height, purpose, side, limits);
                return;
            }
            // The profile is moved out first and the pixels go into picture_, so the conversion
            // must read them from picture_, no longer from image.
            const std::vector<std::uint8_t> icc = std::move(image.iccProfile);
            picture_.setPixels(image.width, image.height, std::move(image.pixels));
            if (!icc.empty() && !picture_.isEmpty()) {
                const std::size_t count = static_cast<std::size_t>(picture_.width()) *
                                          static_cast<std::size_t>(picture_.height());
                convertBitmapColours({picture_.bits(), count}, picture_.width(), picture_.height(),
                                     icc, purpose, limits);
                return;
            }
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
    const UniqueFd memory =
        memoryFileOf("vrell-embedded", {std::as_bytes(std::span(stream.bytes))});
    if (!memory.valid()) {
        // Thrown to readBitmap(), the only caller, whose catch turns it into a finished load with
        // an error.
        throw outOfMemoryError();
    }
    embeddedWidth_ = width;
    embeddedHeight_ = height;
    decoding_ = std::make_unique<SandboxedDecoding>(
        memory.get(),
        stream.format == EmbeddedStream::Format::Png ? QByteArray("png") : QByteArray("jpeg"),
        fileName_, purpose, side, limits);
    // The check must precede the signal, so that receivers already see a size mismatch in error().
    connect(decoding_.get(), &SandboxedDecoding::finished, this, [this] {
        checkEmbeddedSize();
        emit finished();
    });
}

void PictureLoad::convertBitmapColours(std::span<const std::uint32_t> pixels, int width, int height,
                                       const std::vector<std::uint8_t> &icc, Purpose purpose,
                                       const PictureLimits &limits)
{
    // The pixels are written to the helper's memory file during this call, so the span need not
    // outlive it. The originals stay in place as the fallback.
    conversion_ = startProfileConversion(pixels, width, height, icc, fileName_, purpose, limits);
    connect(conversion_.get(), &SandboxedDecoding::finished, this, [this] {
        takeConversion();
        emit finished();
    });
}

void PictureLoad::takeConversion()
{
    if (!conversion_ || !conversion_->isFinished() || conversionTaken_) {
        return;
    }
    // Set before the checks, so that a failed conversion is warned about once and the pixels are
    // not taken twice, although the signal, waitForFinished() and the result methods may all come
    // here.
    conversionTaken_ = true;
    // Only a preview load fills thumbnail_, and a conversion starts only with pixels, so this
    // tells which of the two stores to replace.
    const bool preview = !thumbnail_.pixels.empty();
    const int width = preview ? thumbnail_.width : picture_.width();
    const int height = preview ? thumbnail_.height : picture_.height();
    if (const PictureError *failure = conversion_->error()) {
        qWarning("Vrell: %s shows the colours it stores: its colour profile cannot be used (%s)",
                 qUtf8Printable(fileName_), failure->what());
        return;
    }
    // The converted pixels replace the old ones under the old size, so any other size would not
    // fit the buffer.
    if (conversion_->width() != width || conversion_->height() != height) {
        qWarning("Vrell: %s shows the colours it stores: its colour profile cannot be used",
                 qUtf8Printable(fileName_));
        return;
    }
    PixelVector converted = conversion_->takePixels();
    if (preview) {
        thumbnail_.pixels.assign(converted.begin(), converted.end());
    } else {
        picture_.setPixels(width, height, std::move(converted));
    }
}

void PictureLoad::checkEmbeddedSize()
{
    // The stream must be the picture the bitmap's header says it is.
    if (embeddedWidth_ < 0 || !decoding_ || !decoding_->isFinished() || decoding_->error() ||
        error_) {
        return;
    }
    // The full picture size is compared, not the decoded one, which a preview scales down. A
    // header saying 640 by 480 with a stream of 640 by 481 makes the load fail.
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
        // Queued, because this usually runs inside the constructor, before anyone could connect to
        // the signal.
        QMetaObject::invokeMethod(this, &PictureLoad::finished, Qt::QueuedConnection);
    }
}
