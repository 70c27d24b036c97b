#include "decoder/QtFormatDecoder.h"

#include "core/AlphaOnWhite.h"
#include "decoder/AllocationWatch.h"
#include "decoder/ColourProfile.h"
#include "decoder/Delivery.h"
#include "decoder/FormatRepairs.h"
#include "decoder/Orientation.h"
#include "decoder/PngFacts.h"
#include "decoder/Thumbnails.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QByteArray kPng = QByteArrayLiteral("png");
const QByteArray kIcon = QByteArrayLiteral("ico");
// Qt tells the orientation of a picture as a set of transformations; the Exif values they stand
// for.
Orientation orientationOf(QImageIOHandler::Transformations transformation)
{
    switch (static_cast<int>(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return Orientation::MirroredLeftRight;
    case QImageIOHandler::TransformationRotate180:
        return Orientation::UpsideDown;
    case QImageIOHandler::TransformationFlip:
        return Orientation::MirroredTopBottom;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return Orientation::Transposed;
    case QImageIOHandler::TransformationRotate90:
        return Orientation::TurnedLeft;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return Orientation::Transverse;
    case QImageIOHandler::TransformationRotate270:
        return Orientation::TurnedRight;
    default:
        return Orientation::Upright;
    }
}

QSize uprightSize(QSize stored, Orientation orientation)
{
    return turnsSideways(orientation) ? stored.transposed() : stored;
}

// Qt says that it could not have the memory for an image only as a warning; the helper listens
// for it, so that a picture too large for it is told from one that could not be read.
bool g_outOfMemory = false;

void noteOutOfMemory(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("out of memory")) ||
        text.contains(QLatin1String("exceeds the current allocation limit"))) {
        g_outOfMemory = true;
    }
}

// Reads the picture, into image where that is of the picture's size and format.
QImage readImage(QImageReader &reader, QImage image = {})
{
    g_outOfMemory = false;
    const QtMessageHandler previous = qInstallMessageHandler(noteOutOfMemory);
    const bool read = reader.read(&image);
    qInstallMessageHandler(previous);
    if (!read || image.isNull()) {
        throw DecodeFailure(g_outOfMemory || allocationFailed()
                                ? HelperMessage::Failure::TooLarge
                                : HelperMessage::Failure::CannotRead);
    }
    return image;
}

// Converts an image whose pixels are in the profile's colours to sRGB in place; a profile that
// does not fit the image is ignored. A grey profile converts only a grey picture without
// transparency, which is what carries one.
void convertImageThroughProfile(QImage &image, const ColourProfile &profile)
{
    const bool deep = image.depth() > 32 || image.format() == QImage::Format_Grayscale16;
    if (profile.converts(ColourProfile::Layout::Grey8) && !image.hasAlphaChannel()) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        QImage converted(grey.size(), QImage::Format_RGB32);
        if (grey.isNull() || converted.isNull()) {
            throw DecodeFailure(HelperMessage::Failure::TooLarge);
        }
        for (int y = 0; y < grey.height(); ++y) {
            profile.toSrgb(ColourProfile::Layout::Grey8, grey.constScanLine(y),
                           reinterpret_cast<std::uint32_t *>(converted.scanLine(y)),
                           static_cast<std::size_t>(grey.width()));
        }
        image = converted;
        return;
    }
    const ColourProfile::Layout layout =
        deep ? ColourProfile::Layout::Rgba16 : ColourProfile::Layout::Bgra8;
    if (!profile.converts(layout)) {
        return;
    }
    image.convertTo(deep ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    if (image.isNull()) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    for (int y = 0; y < image.height(); ++y) {
        profile.toSrgbInPlace(layout, image.scanLine(y), static_cast<std::size_t>(image.width()));
    }
}

// Brings the image's colours to sRGB as the format's tags say.
void convertToSrgb(QImage &image, const QByteArray &format, const PngFacts &png)
{
    if (format == kPng) {
        if (!png.icc.empty()) {
            convertImageThroughProfile(image, ColourProfile(png.icc));
            return;
        }
        if (png.srgb || png.gammaMeansSrgb()) {
            return;
        }
    } else if (image.colorSpace().isValid()) {
        // The profile the format embeds, as Qt's reader kept it.
        const QByteArray icc = image.colorSpace().iccProfile();
        convertImageThroughProfile(
            image, ColourProfile(std::span(reinterpret_cast<const std::uint8_t *>(icc.constData()),
                                           static_cast<std::size_t>(icc.size()))));
        return;
    }
    // A PNG's own gamma and chromaticities, which Qt's colour space converts.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace::SRgb);
    }
}

// Lays the image on white, as if it had been painted onto the blank picture, at 8 bits a channel
// in the picture's layout (0xffRRGGBB), as the bitmap reader does: into the image itself, or row
// after row into into where that is given.
void flattenOntoWhite(QImage &image, std::uint32_t *into)
{
    const bool alpha = image.hasAlphaChannel();
    image.convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    const auto width = static_cast<std::size_t>(image.width());
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        std::uint32_t *out = into ? into + static_cast<std::size_t>(y) * width : row;
        if (alpha) {
            layOnWhite(reinterpret_cast<const std::uint8_t *>(row), out, width);
        } else if (out != row) {
            std::memcpy(out, row, width * sizeof(std::uint32_t));
        }
    }
    if (!into && alpha) {
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
}

// What decoding a picture of this size takes besides the delivered memory: the decoder's image
// and a converted copy of it at its depth, the picture flattened and turned at 8 bits a channel,
// and the file's bytes when they are held in memory.
std::uint64_t workingBytes(QSize size, int depthBytes, qsizetype fileBytes)
{
    const auto pixels =
        static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height());
    return pixels * static_cast<std::uint64_t>(2 * depthBytes + 2 * 4) +
           static_cast<std::uint64_t>(fileBytes);
}

// The plan for the pixels to deliver: the whole upright picture, or a preview's thumbnail.
ThumbnailPlan planFor(const DecodeRequest &request, QSize upright)
{
    if (request.purpose == DecodeRequest::Purpose::Preview) {
        return planThumbnail(upright.width(), upright.height(), request.side,
                             ThumbnailPlan::kWholeDecodePixels);
    }
    return ThumbnailPlan::whole(upright.width(), upright.height());
}

// An icon file holds one picture at several sizes, often the smallest first, where Qt's reader
// starts: the picture is the largest of them, as an image viewer shows it. The sizes are those its
// directory tells; a PNG inside that is larger than its entry says is found out as any picture
// whose header lies is (decodeWithQt()).
void chooseLargestIcon(QImageReader &reader)
{
    const int count = reader.imageCount();
    int largest = 0;
    std::int64_t largestPixels = -1;
    for (int index = 0; index < count && reader.jumpToImage(index); ++index) {
        const QSize size = reader.size();
        const std::int64_t pixels = size.isValid() ? std::int64_t{size.width()} * size.height() : 0;
        if (pixels > largestPixels) {
            largest = index;
            largestPixels = pixels;
        }
    }
    reader.jumpToImage(largest);
}

} // namespace

void preloadQtReaders(const std::string &only)
{
    for (const char *format : {"png", "gif", "webp", "tiff", "ico", "tga", "ppm"}) {
        if (!only.empty() && only != format) {
            continue;
        }
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader reader(&nothing, format);
        reader.setAutoDetectImageFormat(false);
        // Makes the reader's handler, which loads its plugin, without asking it to read.
        reader.supportsOption(QImageIOHandler::Size);
    }
}

void decodeWithQt(int fd, const DecodeRequest &request, Delivery &delivery)
{
    const QByteArray format = QByteArray::fromStdString(request.format);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        throw DecodeFailure(HelperMessage::Failure::CannotRead);
    }
    const PngFacts png = format == kPng ? readPngFacts(fd) : PngFacts();
    // What Qt's reader gets instead of the file where the file needs mending first.
    QBuffer stripped;
    QIODevice *device = &file;
    stripped.setData(mendedBytes(file, format, png));
    if (!stripped.data().isEmpty()) {
        stripped.open(QIODevice::ReadOnly);
        device = &stripped;
    }
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    // The helper's own address-space limit bounds every allocation, Qt's among them.
    reader.setAllocationLimit(0);
    if (format == kIcon) {
        chooseLargestIcon(reader);
    }

    Orientation orientation = orientationOf(reader.transformation());
    if (!png.exif.empty()) {
        orientation = exifOrientation(png.exif);
    }
    const QSize stored = reader.size();
    const bool preview = request.purpose == DecodeRequest::Purpose::Preview;
    QSize upright = uprightSize(stored.isValid() ? stored : QSize(0, 0), orientation);
    ThumbnailPlan plan = planFor(request, upright);
    if (preview && plan.width == 0 && stored.isValid() &&
        std::int64_t{stored.width()} * stored.height() > ThumbnailPlan::kWholeDecodePixels) {
        delivery.offer(upright.width(), upright.height(), 0, 0, 0);
        delivery.done();
        return;
    }
    const int depthBytes =
        std::max(4, QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8);
    std::span<std::uint32_t> out;
    if (stored.isValid()) {
        out = delivery.offer(upright.width(), upright.height(), plan.width, plan.height,
                             workingBytes(stored, depthBytes, stripped.size()));
    }

    // A whole upright picture that Qt's reader gives in the picture's own 32-bit layout is read
    // straight into the delivered memory: neither a copy nor memory of the decoder's own.
    QImage image;
    const QImage::Format given = reader.imageFormat();
    if (!preview && orientation == Orientation::Upright && !out.empty() &&
        out.size() ==
            static_cast<std::size_t>(stored.width()) * static_cast<std::size_t>(stored.height()) &&
        (given == QImage::Format_RGB32 || given == QImage::Format_ARGB32)) {
        image = QImage(reinterpret_cast<uchar *>(out.data()), stored.width(), stored.height(),
                       qsizetype{stored.width()} * 4, given);
    }
    image = readImage(reader, std::move(image));
    if (image.size() != stored) {
        // The header told another size than the picture has (a GIF's first frame, an icon's
        // entry): the program checks the true one before it takes the pixels.
        upright = uprightSize(image.size(), orientation);
        plan = planFor(request, upright);
        out = delivery.offer(upright.width(), upright.height(), plan.width, plan.height,
                             workingBytes(image.size(), image.depth() / 8, stripped.size()));
        if (out.empty()) {
            delivery.done();
            return;
        }
    }
    mendImage(image, png);
    convertToSrgb(image, format, png);
    // A whole upright picture is laid on white straight into the delivered memory, where Qt's
    // reader may have read it already.
    if (!preview && orientation == Orientation::Upright) {
        flattenOntoWhite(image, out.data());
        delivery.done();
        return;
    }
    flattenOntoWhite(image, nullptr);

    const auto width = static_cast<std::size_t>(image.width());
    const auto height = static_cast<std::size_t>(image.height());
    std::vector<std::uint32_t> pixels;
    const std::uint32_t *rows = reinterpret_cast<const std::uint32_t *>(image.constBits());
    if (image.bytesPerLine() != static_cast<qsizetype>(width * 4)) {
        pixels.resize(width * height);
        for (std::size_t y = 0; y < height; ++y) {
            std::memcpy(pixels.data() + y * width, image.constScanLine(static_cast<int>(y)),
                        width * 4);
        }
        rows = pixels.data();
    }
    std::vector<std::uint32_t> turned;
    if (orientation != Orientation::Upright) {
        std::uint32_t *target =
            preview ? (turned.resize(width * height), turned.data()) : out.data();
        turnUpright(rows, image.width(), image.height(), orientation, target);
        rows = target;
    }
    if (preview) {
        shrinkInto(rows, upright.width(), upright.height(), out, plan.width, plan.height);
    }
    delivery.done();
}
