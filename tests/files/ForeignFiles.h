#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QtGlobal>

// Picture files of other formats than bitmaps, made in memory for the tests: by Qt's writers, or
// byte by byte where a test needs what no writer makes.
namespace ForeignFiles {

// A number's bytes, least significant first (little) or last (big).
QByteArray little16(quint16 value);
QByteArray little32(quint32 value);
QByteArray big32(quint32 value);

// image in a format of Qt's writers ("png", "jpeg", ...), at quality (-1: the writer's default).
QByteArray encode(const QImage &image, const char *format, int quality = -1);

// An icon file (.ico) holding the images in this order, each as a PNG.
QByteArray icon(const QList<QImage> &images);

// A PNG chunk: length, type, data and the CRC of type and data (ISO/IEC 15948, 5.3).
QByteArray pngChunk(const char *type, const QByteArray &data);

// A PNG that claims width x height pixels of 8-bit RGB and holds one tiny compressed row: a
// decompression bomb's header, whose pixels would take gigabytes once decoded.
QByteArray pngBomb(quint32 width, quint32 height);

// The PNG with a chunk of this type and data added right after its IHDR chunk, or, after the
// picture's data, right before its IEND chunk.
enum class PngChunkPlace
{
    AfterHeader,
    BeforeEnd,
};
QByteArray withPngChunk(const QByteArray &png, const char *type, const QByteArray &data,
                        PngChunkPlace place = PngChunkPlace::AfterHeader);

// An Exif block's TIFF structure with one entry, the Orientation tag (1 to 8): what a PNG's eXIf
// chunk holds, and what follows "Exif\0\0" in a JPEG's APP1 segment.
QByteArray exifOrientation(quint16 orientation);

// The JPEG with an EXIF orientation tag (1 to 8) right after its start-of-image marker.
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation);

// A JPEG stored as size.transposed(), red in its left half and blue in its right, tagged to be
// turned a quarter clockwise: upright it is size, red on top and blue below.
QByteArray portraitPhoto(QSize size);

} // namespace ForeignFiles
