#include "files/PictureFile.h"

#include "files/PictureImage.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "picture/RegularFile.h"
#include "picture/ReplacingFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <span>

namespace {

// The bitmap format's name among Qt's readers. Bitmaps are the program's own to read.
const QByteArray kBitmapFormat = QByteArrayLiteral("bmp");
const QByteArray kJpegFormat = QByteArrayLiteral("jpeg");
const QByteArray kPngFormat = QByteArrayLiteral("png");
const QString kPngSuffix = QStringLiteral(".png");

// Qt's PNG writer turns a quality of 0 to 100 into a zlib level of 9 to 0, as (100 - quality) *
// 9 / 91; 80 gives level 1. The fastest level that still compresses: a 4096 x 4096 picture is
// written in a fraction of the time of Qt's default level 6, and a picture of cuts on white, the
// usual content, compresses nearly as well.
constexpr int kPngQuality = 80;

// Formats whose reader decodes a picture only whole, even for a small thumbnail, are previewed
// up to this many pixels: about the most that decodes in a blink (a PNG photo of 8 Mpixels, as
// large as a screenshot of a 4K screen, in about 130 ms). Larger ones show their size only.
constexpr qint64 kWholeDecodePreviewPixels = qint64{8} * 1024 * 1024;
// JPEG's reader decodes at an eighth of the size when asked for a small picture, which saves
// most of the work but not the reading of the whole compressed stream: 16 Mpixels take about
// 30 ms.
constexpr qint64 kJpegPreviewPixels = qint64{128} * 1024 * 1024;

constexpr std::uint64_t kMebibyte = 1024 * 1024;
constexpr int kBytesPerPixel = 4;

// The file, opened as the bitmap reader opens it, for Qt's readers.
std::unique_ptr<QFile> openRegularFile(const QString &fileName)
{
    RegularFile regular(PictureFile::localFileName(fileName));
    auto file = std::make_unique<QFile>();
    if (!file->open(regular.descriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        throw cannotOpenError(PictureFile::localFileName(fileName));
    }
    regular.release();
    return file;
}

// The format Qt's readers recognise in the content, or nothing for bitmaps and for content that
// none of them recognises: those go to the bitmap reader.
QByteArray foreignFormat(QImageReader &reader)
{
    const QByteArray format = reader.format();
    return format == kBitmapFormat ? QByteArray() : format;
}

bool turnsSideways(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// The size of the picture once it is turned upright.
QSize uprightSize(QSize stored, QImageIOHandler::Transformations transformation)
{
    return turnsSideways(transformation) ? stored.transposed() : stored;
}

// While a picture is decoded, the decoder's image and the picture's own pixels are held side by
// side, with a turned copy between them for a photo taken sideways; an image of 16 bits a channel
// takes twice the memory of the picture. The most of them the limits must hold, in copies of the
// picture.
std::uint64_t decodingCopies(const QImageReader &reader)
{
    const int bits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    const int decoderCopies = std::max(1, (bits / 8 + kBytesPerPixel - 1) / kBytesPerPixel);
    return static_cast<std::uint64_t>(decoderCopies + 1 +
                                      (turnsSideways(reader.transformation()) ? 1 : 0));
}

// Checks the picture against the limits from its header, before anything is decoded, and tells
// Qt's reader the most memory it may take for its image: a reader that cannot tell the size
// beforehand is held to that instead, and Qt's own default of 128 MiB would refuse large photos
// that the machine can hold.
void checkBeforeDecoding(QImageReader &reader, const PictureLimits &limits, const QString &fileName)
{
    const QSize stored = reader.size();
    PictureLimits decoding = limits;
    decoding.copies = std::max(limits.copies, decodingCopies(reader));
    if (stored.isValid()) {
        decoding.checkPicture(stored.width(), stored.height(), fileName.toStdString());
    }
    if (limits.memoryBytes == PictureLimits::kUnlimitedBytes) {
        reader.setAllocationLimit(0);
        return;
    }
    const std::uint64_t mebibytes = limits.memoryBytes / decoding.copies / kMebibyte;
    reader.setAllocationLimit(static_cast<int>(std::clamp<std::uint64_t>(mebibytes, 1, INT_MAX)));
}

// Converts the image to sRGB, as the screen and a saved bitmap take it.
void convertToSrgb(QImage &image)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace::SRgb);
    }
}

// Lays the image on white, as if it had been painted onto the blank picture, and leaves it at
// 8 bits a channel in the picture's pixel layout (0xffRRGGBB). Over white, a premultiplied
// channel c of a pixel with alpha a becomes c + (255 - a), exactly. Qt's conversions give a null
// image when they cannot have the memory for the converted one.
void flattenOntoWhite(QImage &image)
{
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    if (image.isNull()) {
        throw outOfMemoryError();
    }
    if (image.format() == QImage::Format_RGB32) {
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const int cover = 255 - qAlpha(pixel);
            row[x] = qRgb(qRed(pixel) + cover, qGreen(pixel) + cover, qBlue(pixel) + cover);
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

PixelVector allocatePixels(QSize size)
{
    // Left unwritten: the decoder or the copy below writes every pixel.
    return PixelVector(static_cast<std::size_t>(size.width()) *
                       static_cast<std::size_t>(size.height()));
}

// An image of 32-bit pixels over the pixel memory, which a reader decodes straight into when its
// picture comes in that very layout and size: the picture then takes the decoded pixels without a
// copy, and without the first touch of a second block of fresh memory.
QImage imageOver(PixelVector &pixels, QSize size)
{
    return QImage(reinterpret_cast<uchar *>(pixels.data()), size.width(), size.height(),
                  qsizetype{size.width()} * kBytesPerPixel, QImage::Format_RGB32);
}

void loadWithQt(QImageReader &reader, Picture &picture, const QString &fileName,
                const PictureLimits &limits)
{
    reader.setAutoTransform(true);
    checkBeforeDecoding(reader, limits, fileName);

    const QSize stored = reader.size();
    PixelVector pixels;
    QImage image;
    if (stored.isValid() && reader.imageFormat() == QImage::Format_RGB32 &&
        reader.transformation() == QImageIOHandler::TransformationNone) {
        pixels = allocatePixels(stored);
        image = imageOver(pixels, stored);
    }
    if (!reader.read(&image) || image.isNull()) {
        throw cannotReadImageError(fileName.toStdString());
    }
    // A reader that could not tell the size beforehand is checked now, before the pixels are
    // copied into the picture.
    limits.checkPicture(image.width(), image.height(), fileName.toStdString());
    convertToSrgb(image);
    flattenOntoWhite(image);

    const bool decodedInPlace = !pixels.empty() && image.size() == stored &&
                                image.constBits() == reinterpret_cast<const uchar *>(pixels.data());
    if (!decodedInPlace) {
        pixels = allocatePixels(image.size());
        const auto rowBytes = static_cast<std::size_t>(image.width()) * kBytesPerPixel;
        for (int y = 0; y < image.height(); ++y) {
            std::memcpy(pixels.data() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()),
                        image.constScanLine(y), rowBytes);
        }
    }
    const QSize size = image.size();
    image = QImage();
    picture.setPixels(size.width(), size.height(), std::move(pixels));
}

Thumbnail thumbnailWithQt(QImageReader &reader, const QString &fileName, int side,
                          const PictureLimits &limits)
{
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        throw cannotReadImageError(fileName.toStdString());
    }
    limits.checkPicture(stored.width(), stored.height(), fileName.toStdString());

    Thumbnail thumbnail;
    const QSize upright = uprightSize(stored, reader.transformation());
    thumbnail.pictureWidth = upright.width();
    thumbnail.pictureHeight = upright.height();
    const qint64 pixels = qint64{stored.width()} * stored.height();
    const qint64 bound =
        reader.format() == kJpegFormat ? kJpegPreviewPixels : kWholeDecodePreviewPixels;
    if (pixels > bound) {
        return thumbnail;
    }
    checkBeforeDecoding(reader, limits, fileName);
    if (stored.width() > side || stored.height() > side) {
        // A sliver of a picture keeps at least one pixel across.
        reader.setScaledSize(stored.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw cannotReadImageError(fileName.toStdString());
    }
    convertToSrgb(image);
    flattenOntoWhite(image);
    thumbnail.width = image.width();
    thumbnail.height = image.height();
    thumbnail.pixels.reserve(static_cast<std::size_t>(image.width()) *
                             static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
        thumbnail.pixels.insert(thumbnail.pixels.end(), row, row + image.width());
    }
    return thumbnail;
}

void savePng(const Picture &picture, const QString &fileName)
{
    QByteArray bytes;
    // An empty picture has no PNG form; it is saved as no bytes at all, as the bitmap writer does,
    // and such a file opens again as an empty picture.
    if (!picture.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, kPngFormat);
        writer.setQuality(kPngQuality);
        if (!writer.write(imageOfPicture(picture))) {
            throw writeError();
        }
    }
    // Encoded into memory first: the file learns its size before its first byte.
    ReplacingFile file(PictureFile::localFileName(fileName),
                       static_cast<std::uint64_t>(bytes.size()));
    file.write(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size())));
    file.commit();
}

} // namespace

void PictureFile::load(Picture &picture, const QString &fileName, const PictureLimits &limits)
{
    {
        const std::unique_ptr<QFile> file = openRegularFile(fileName);
        QImageReader reader(file.get());
        if (!foreignFormat(reader).isEmpty()) {
            withMemoryMessage([&] { loadWithQt(reader, picture, fileName, limits); });
            return;
        }
    }
    picture.loadFromFile(localFileName(fileName), limits);
}

Thumbnail PictureFile::thumbnail(const QString &fileName, int side, const PictureLimits &limits)
{
    {
        const std::unique_ptr<QFile> file = openRegularFile(fileName);
        QImageReader reader(file.get());
        if (!foreignFormat(reader).isEmpty()) {
            return withMemoryMessage(
                [&] { return thumbnailWithQt(reader, fileName, side, limits); });
        }
    }
    return thumbnailOfFile(localFileName(fileName), side, limits);
}

void PictureFile::save(const Picture &picture, const QString &fileName)
{
    withMemoryMessage([&] {
        if (isPngName(fileName)) {
            savePng(picture, fileName);
        } else {
            picture.saveToFile(localFileName(fileName));
        }
    });
}

bool PictureFile::isPngName(const QString &fileName)
{
    return fileName.endsWith(kPngSuffix, Qt::CaseInsensitive);
}

QStringList PictureFile::openPatterns()
{
    // Qt names each format by its suffixes, in lower case: "jpeg" and "jpg", "tif" and "tiff".
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    if (!patterns.contains(QStringLiteral("*.bmp"))) {
        patterns << QStringLiteral("*.bmp");
    }
    patterns.sort();
    patterns.removeDuplicates();
    return patterns;
}

bool PictureFile::isPictureFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (!suffix.isEmpty() && openPatterns().contains(QStringLiteral("*.") + suffix)) {
        return true;
    }
    try {
        const std::unique_ptr<QFile> file = openRegularFile(fileName);
        return !QImageReader::imageFormat(file.get()).isEmpty();
    } catch (const PictureError &) {
        return false;
    }
}

std::string PictureFile::localFileName(const QString &fileName)
{
    return QFile::encodeName(fileName).toStdString();
}
