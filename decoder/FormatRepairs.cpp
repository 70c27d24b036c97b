#include "decoder/FormatRepairs.h"

#include "decoder/Delivery.h"

#include <QIODevice>
#include <QImage>
#include <QRgba64>

namespace {

const QByteArray kTga = QByteArrayLiteral("tga");
// The footer a TGA 2.0 file ends with: the offsets of its extension and developer areas, then
// this signature (Truevision TGA format, version 2.0). Qt's reader takes only files that have it;
// files of the first version, which many programs still write, end with their pixels.
const QByteArray kTgaSignature = QByteArray("TRUEVISION-XFILE.\0", 18);

// The transparent colour of a 16-bit RGB picture, which Qt was not told of: its pixels become
// transparent.
void applyTransparentColour(QImage &image, const std::array<std::uint16_t, 3> &colour)
{
    image.convertTo(QImage::Format_RGBA64);
    if (image.isNull()) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x].red() == colour[0] && row[x].green() == colour[1] &&
                row[x].blue() == colour[2]) {
                row[x] = QRgba64::fromRgba64(0, 0, 0, 0);
            }
        }
    }
}

// The file's bytes without its tRNS chunk, for Qt's reader.
QByteArray withoutTransparency(QIODevice &file, const PngFacts &png)
{
    QByteArray bytes = file.readAll();
    if (png.transparencyOffset + png.transparencyLength >
        static_cast<std::uint64_t>(bytes.size())) {
        throw DecodeFailure(HelperMessage::Failure::CannotRead);
    }
    bytes.remove(static_cast<qsizetype>(png.transparencyOffset),
                 static_cast<qsizetype>(png.transparencyLength));
    return bytes;
}

// A TGA file of the first version with the footer of the second added, which says that it has no
// extension or developer area: the same picture, for Qt's reader.
QByteArray withTgaFooter(QIODevice &file)
{
    QByteArray bytes = file.readAll();
    if (!bytes.endsWith(kTgaSignature)) {
        bytes += QByteArray(8, '\0') + kTgaSignature;
    }
    return bytes;
}

} // namespace

QByteArray mendedBytes(QIODevice &file, const QByteArray &format, const PngFacts &png)
{
    if (png.hasDeepTransparentColour()) {
        return withoutTransparency(file, png);
    }
    if (format == kTga) {
        return withTgaFooter(file);
    }
    return {};
}

void mendImage(QImage &image, const PngFacts &png)
{
    if (png.hasDeepTransparentColour()) {
        applyTransparentColour(image, *png.transparentColour);
    }
}
