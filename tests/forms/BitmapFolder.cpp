/*
 * Makes the bitmap files that tests open and reads files back for comparison. Pictures come from a
 * fixed pattern computed from the coordinates, so the same size gives the same pixels each time.
 * They are written whole, cut short as bytes, or turned into a QImage, and file names are resolved
 * inside the object's own folder.
 */
#include "BitmapFolder.h"

#include "forms/PictureImage.h"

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
            // Red and green wrap at 256, and blue counts the wraps of x: column 300 has red 44 and
            // blue 78, column 44 red 44 and blue 77.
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
    patternPicture(size).saveToFile(QFile::encodeName(fileName).toStdString());
    return fileName;
}

QString BitmapFolder::writeBytes(const QString &name, const QByteArray &bytes) const
{
    const QString fileName = path(name);
    QFile file(fileName);
    // A failed open or a short write gives an empty name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return fileName;
}

QByteArray BitmapFolder::truncatedPicture(QSize size, qsizetype count)
{
    const std::vector<std::uint8_t> bytes = patternPicture(size).saveToBytes();
    // A count beyond the file's end gives the whole file.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      std::min(count, static_cast<qsizetype>(bytes.size())));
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
    picture.loadFromFile(QFile::encodeName(fileName).toStdString());
    return imageOf(picture);
}

QImage BitmapFolder::imageOf(const Picture &picture)
{
    // The copy has pixels of its own, so it outlives the picture, as load() needs for its local
    // one.
    return imageOfPicture(picture).copy();
}
