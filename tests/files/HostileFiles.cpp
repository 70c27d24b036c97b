#include "tests/files/HostileFiles.h"

#include "tests/files/ForeignFiles.h"

#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using ForeignFiles::big32;
using ForeignFiles::little16;
using ForeignFiles::little32;

QByteArray little24(quint32 value)
{
    return QByteArray(1, static_cast<char>(value & 0xff)) +
           QByteArray(1, static_cast<char>((value >> 8) & 0xff)) +
           QByteArray(1, static_cast<char>((value >> 16) & 0xff));
}

// A RIFF chunk (the WebP container format): FourCC, little-endian size, data, padded to even.
QByteArray riffChunk(const char *fourCc, const QByteArray &data)
{
    QByteArray chunk = QByteArray(fourCc, 4) + little32(static_cast<quint32>(data.size())) + data;
    if (data.size() % 2 != 0) {
        chunk.append('\0');
    }
    return chunk;
}

} // namespace

QByteArray HostileFiles::blackPng(quint32 width, quint32 height)
{
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    image.fill(Qt::black);
    return ForeignFiles::encode(image, "png");
}

QByteArray HostileFiles::gifWithScreen(quint16 width, quint16 height)
{
    // GIF89a: the logical screen descriptor with a global colour table of two entries, black and
    // white, then an image descriptor of one pixel at (0, 0) and its LZW data with a minimum code
    // size of 2: clear, index 0, end.
    QByteArray gif("GIF89a", 6);
    gif += little16(width) + little16(height);
    gif.append("\x80\x00\x00", 3);
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    gif.append(',');
    gif += little16(0) + little16(0) + little16(1) + little16(1);
    gif.append('\0');
    gif.append("\x02\x02\x4c\x01\x00", 5);
    gif.append(';');
    return gif;
}

QByteArray HostileFiles::iconHolding(const QByteArray &png)
{
    // ICONDIR (reserved, type 1 for icons, one entry) and its ICONDIRENTRY: 16 x 16, no palette,
    // one plane, 32 bits, the image's size and where it starts.
    QByteArray icon = little16(0) + little16(1) + little16(1);
    icon.append("\x10\x10\x00\x00", 4);
    icon += little16(1) + little16(32) + little32(static_cast<quint32>(png.size())) + little32(22);
    return icon + png;
}

QByteArray HostileFiles::webpWithCanvas(quint32 width, quint32 height)
{
    // One lossless pixel, as Qt's writer makes it, is the frame: its VP8L chunk follows the
    // RIFF header and the "WEBP" FourCC.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    const QByteArray still = ForeignFiles::encode(pixel, "webp", 100);
    EXPECT_EQ(still.mid(12, 4), QByteArray("VP8L"));
    const QByteArray frameData = still.mid(12);
    // VP8X: the animation flag, then the canvas size less one, 24 bits each.
    const QByteArray extended =
        QByteArray(1, '\x02') + QByteArray(3, '\0') + little24(width - 1) + little24(height - 1);
    const QByteArray animation = little32(0xffffffffu) + little16(0);
    // ANMF: offset, size less one, duration, flags, then the frame's chunk.
    const QByteArray frame = little24(0) + little24(0) + little24(0) + little24(0) + little24(100) +
                             QByteArray(1, '\0') + frameData;
    const QByteArray body = QByteArray("WEBP") + riffChunk("VP8X", extended) +
                            riffChunk("ANIM", animation) + riffChunk("ANMF", frame);
    return QByteArray("RIFF") + little32(static_cast<quint32>(body.size())) + body;
}

QByteArray HostileFiles::loopingMng()
{
    // The MNG signature, and a header that claims a picture that never ends.
    QByteArray mng("\x8aMNG\r\n\x1a\n", 8);
    mng += big32(28) + QByteArray("MHDR") + big32(16) + big32(16) + big32(1) + big32(0) + big32(0) +
           big32(0) + big32(0x41) + big32(0);
    return mng + QByteArray(128, '\0');
}

QByteArray HostileFiles::icnsWithEntries(int count)
{
    QByteArray entries;
    for (int i = 0; i < count; ++i) {
        entries += QByteArray("is32") + big32(8);
    }
    return QByteArray("icns") + big32(static_cast<quint32>(8 + entries.size())) + entries;
}
