#pragma once

#include "picture/Picture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for the files a test opens and saves. Pictures are written by the program's
// own writer, so a test of the windows needs no knowledge of the file format.
class BitmapFolder
{
public:
    QString path(const QString &name) const { return dir_.filePath(name); }

    // A picture of this size whose every pixel differs from its neighbours and from white.
    static Picture patternPicture(QSize size);
    // Writes patternPicture(size) as a bitmap file; returns the file's path.
    QString writePicture(const QString &name, QSize size) const;
    // Writes these bytes as they are; returns the file's path.
    QString writeBytes(const QString &name, const QByteArray &bytes) const;
    // The first count bytes of the bitmap file of patternPicture(size).
    static QByteArray truncatedPicture(QSize size, qsizetype count);
    // A run-length (RLE8) bitmap file of this size whose stream ends at once, leaving every pixel
    // black: 72 bytes, however large the picture it claims.
    static QByteArray emptyRunLengthPicture(QSize size);
    QString makeFolder(const QString &name) const;

    // The file's bytes, or empty when it cannot be read.
    static QByteArray contents(const QString &fileName);
    // The picture in the file, as the program reads it, copied into an image.
    static QImage load(const QString &fileName);
    // A copy of the picture's pixels.
    static QImage imageOf(const Picture &picture);

private:
    QTemporaryDir dir_;
};
