#include "windows/KnifeCursors.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPixmap>

namespace {

const char *const kRestingKnife = ":/cursors/knife1.xpm";
const char *const kPressedKnife = ":/cursors/knife2.xpm";

// The values line is the first C string of the file; comments before it may say anything.
QByteArray firstString(const QByteArray &source)
{
    qsizetype i = 0;
    while (i < source.size()) {
        if (source.mid(i, 2) == "/*") {
            const qsizetype end = source.indexOf("*/", i + 2);
            if (end < 0) {
                return {};
            }
            i = end + 2;
        } else if (source.at(i) == '"') {
            const qsizetype end = source.indexOf('"', i + 1);
            if (end < 0) {
                return {};
            }
            return source.mid(i + 1, end - i - 1);
        } else {
            ++i;
        }
    }
    return {};
}

} // namespace

void KnifeCursors::load()
{
    cursors_[0] = loadXpm(QString::fromLatin1(kRestingKnife));
    cursors_[1] = loadXpm(QString::fromLatin1(kPressedKnife));
}

const QCursor &KnifeCursors::cursor(Knife knife) const
{
    return knife == Knife::Pressed ? cursors_[1] : cursors_[0];
}

QPoint KnifeCursors::xpmHotspot(const QByteArray &xpm)
{
    const QList<QByteArray> values = firstString(xpm).simplified().split(' ');
    constexpr qsizetype kHotspotX = 4;
    constexpr qsizetype kHotspotY = 5;
    if (values.size() <= kHotspotY) {
        return {};
    }
    bool xOk = false;
    bool yOk = false;
    const QPoint hotspot(values.at(kHotspotX).toInt(&xOk), values.at(kHotspotY).toInt(&yOk));
    return xOk && yOk ? hotspot : QPoint();
}

QCursor KnifeCursors::loadXpm(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Vrell: cannot open the cursor %s: %s", qUtf8Printable(resource),
                 qUtf8Printable(file.errorString()));
        return QCursor(Qt::CrossCursor);
    }
    const QByteArray xpm = file.readAll();
    // Read by Qt's own XPM reader, named outright: an image reader left to find the format by
    // itself first loads every image plugin installed, and their libraries, to ask each of them.
    QBuffer buffer;
    buffer.setData(xpm);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "xpm");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning("Vrell: cannot read the cursor %s: %s", qUtf8Printable(resource),
                 qUtf8Printable(reader.errorString()));
        return QCursor(Qt::CrossCursor);
    }
    const QPoint hotspot = xpmHotspot(xpm);
    return QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
}
