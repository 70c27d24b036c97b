/*
 * Makes the picture files that tests open, and reads back those that the program saves. Valid
 * files come from a generated pattern passed through the program's own writer, cut short where a
 * test wants a damaged one; the run-length file is put together byte by byte. File names are
 * resolved inside the temporary folder, while the reading helpers take a full path.
 */
#include "tests/files/BitmapFolder.h"

#include "bmp/BitmapFile.h"
#include "files/PictureImage.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <vector>

Picture BitmapFolder::patternPicture(QSize size)
{
    Picture picture;
    picture.setHeight(size.height());
    picture.setWidth(size.width());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Red and green wrap after 256 pixels; blue rises by one every 256 columns, so (256,
            // 0) differs from (0, 0) with blue 78 instead of 77.
            picture.setPixel(x, y,
                             colorFromRgb(static_cast<std::uint8_t>(x),
                                          static_cast<std::uint8_t>(y),
                                          static_cast<std::uint8_t>(77 + x / 256)));
        }
    }
    return picture;
}

QString BitmapFolder::writePicture(const QString &name, QSize size) const
{
    const QString fileName = path(name);
    saveBitmapFile(patternPicture(size), QFile::encodeName(fileName).toStdString());
    return fileName;
}

QString BitmapFolder::writeBytes(const QString &name, const QByteArray &bytes) const
{
    const QString fileName = path(name);
    QFile file(fileName);
    // A failed open or a short write gives an empty path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return fileName;
}

QByteArray BitmapFolder::truncatedPicture(QSize size, qsizetype count)
{
    const std::vector<std::uint8_t> bytes = bitmapBytes(patternPicture(size));
    // Copies the bytes, since the vector ends with this function; a count beyond the file's length
    // gives the whole file.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      std::min(count, static_cast<qsizetype>(bytes.size())));
}

QByteArray BitmapFolder::emptyRunLengthPicture(QSize size)
{
    QByteArray bytes;
    const auto put = [&bytes](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            // Lowest byte first, as the format wants: put(0x0100, 2) appends 0 and then 1.
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xffu));
        }
    };
    // BITMAPFILEHEADER: "BM", the file's size, two reserved words, the offset of the stream.
    bytes.append("BM");
    // 14 bytes of file header, 40 of info header and 16 of colours put the stream at 70; its two
    // bytes make 72.
    put(72, 4);
    put(0, 4);
    put(70, 4);
    // BITMAPINFOHEADER: size, width, height, planes, 8 bits, BI_RLE8, stream size, resolution,
    // four colours used, all important.
    put(40, 4);
    put(static_cast<std::uint32_t>(size.width()), 4);
    put(static_cast<std::uint32_t>(size.height()), 4);
    put(1, 2);
    put(8, 2);
    put(1, 4);
    put(2, 4);
    put(2835, 4);
    put(2835, 4);
    put(4, 4);
    put(0, 4);
    // Four grey colours, then the end-of-bitmap code.
    for (std::uint32_t grey = 0; grey < 4; ++grey) {
        // Gives 0, 0x50, 0xa0 and 0xf0 in all three channels, with the fourth byte zero.
        put(grey * 0x505050u, 4);
    }
    put(0x0100, 2);
    return bytes;
}

QString BitmapFolder::makeFolder(const QString &name) const
{
    QDir(dir_.path()).mkdir(name);
    return path(name);
}

QByteArray BitmapFolder::contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage BitmapFolder::load(const QString &fileName)
{
    Picture picture;
    loadBitmapFile(picture, QFile::encodeName(fileName).toStdString());
    return imageOf(picture);
}

QImage BitmapFolder::imageOf(const Picture &picture)
{
    // The copy owns its pixels, so the image stays valid after the picture is gone, as in load(),
    // where the picture is a local.
    return imageOfPicture(picture).copy();
}
