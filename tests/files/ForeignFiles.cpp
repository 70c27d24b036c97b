#include "tests/files/ForeignFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The CRC-32 of PNG chunks (ISO/IEC 15948, the PNG standard, annex D), which is zlib's.
quint32 crc32Of(const QByteArray &bytes)
{
    return static_cast<quint32>(::crc32(::crc32(0, nullptr, 0),
                                        reinterpret_cast<const Bytef *>(bytes.constData()),
                                        static_cast<uInt>(bytes.size())));
}

} // namespace

QByteArray ForeignFiles::little16(quint16 value)
{
    const quint16 stored = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&stored), 2);
}

QByteArray ForeignFiles::little32(quint32 value)
{
    const quint32 stored = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&stored), 4);
}

QByteArray ForeignFiles::big32(quint32 value)
{
    const quint32 stored = qToBigEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&stored), 4);
}

QByteArray ForeignFiles::icon(const QList<QImage> &images)
{
    // ICONDIR: reserved, type 1 for icons, the number of entries; then an ICONDIRENTRY of 16
    // bytes for each (width and height, 0 for 256, no palette, one plane, 32 bits, the size of
    // its image and where it starts), and the images, PNG files each, as Windows Vista's icons
    // hold them.
    constexpr int kDirectoryBytes = 6;
    constexpr int kEntryBytes = 16;
    QByteArray head = little16(0) + little16(1) + little16(static_cast<quint16>(images.size()));
    QByteArray data;
    for (const QImage &image : images) {
        const QByteArray png = encode(image, "png");
        head.append(static_cast<char>(image.width() & 0xff));
        head.append(static_cast<char>(image.height() & 0xff));
        head.append("\x00\x00", 2);
        head += little16(1) + little16(32) + little32(static_cast<quint32>(png.size())) +
                little32(static_cast<quint32>(kDirectoryBytes + kEntryBytes * images.size() +
                                              data.size()));
        data += png;
    }
    return head + data;
}

QByteArray ForeignFiles::pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return big32(static_cast<quint32>(data.size())) + typed + big32(crc32Of(typed));
}

QByteArray ForeignFiles::encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QByteArray ForeignFiles::pngBomb(quint32 width, quint32 height)
{
    QByteArray header = big32(width) + big32(height);
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    // qCompress puts the length before a zlib stream.
    const QByteArray row = qCompress(QByteArray(64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", row) +
           pngChunk("IEND", {});
}

QByteArray ForeignFiles::withPngChunk(const QByteArray &png, const char *type,
                                      const QByteArray &data, PngChunkPlace place)
{
    // The signature (8 bytes) and IHDR (12 bytes around its 13 of data) come first; IEND, 12
    // bytes without data, last.
    constexpr qsizetype kAfterHeader = 8 + 12 + 13;
    constexpr qsizetype kEnd = 12;
    const qsizetype at = place == PngChunkPlace::AfterHeader ? kAfterHeader : png.size() - kEnd;
    return png.left(at) + pngChunk(type, data) + png.mid(at);
}

QByteArray ForeignFiles::exifOrientation(quint16 orientation)
{
    // A big-endian TIFF header and one IFD with one entry: tag 274 (Orientation), type SHORT, one
    // value (Exif 2.3).
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff.append("\0\x01", 2);
    tiff.append("\x01\x12\0\x03\0\0\0\x01", 8);
    tiff.append(static_cast<char>(orientation >> 8));
    tiff.append(static_cast<char>(orientation & 0xff));
    tiff.append("\0\0\0\0\0\0", 6); // the value's padding, and no next IFD
    return tiff;
}

QByteArray ForeignFiles::withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // The APP1 segment of Exif 2.3: "Exif", two zero bytes, the TIFF structure.
    const QByteArray exif = QByteArray("Exif\0\0", 6) + exifOrientation(orientation);
    const auto length = qToBigEndian(static_cast<quint16>(exif.size() + 2));
    QByteArray segment("\xff\xe1", 2);
    segment.append(reinterpret_cast<const char *>(&length), 2);
    segment.append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray ForeignFiles::portraitPhoto(QSize size)
{
    // Orientation 6: the stored picture is shown turned a quarter clockwise, which brings its
    // left half to the top.
    const QSize stored = size.transposed();
    QImage image(stored, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width() / 2; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    return withOrientation(encode(image, "jpeg", 95), 6);
}
