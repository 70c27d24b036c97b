#include "files/PictureFile.h"

#include "bmp/BitmapFile.h"
#include "files/LocalFileName.h"
#include "files/PictureFormat.h"
#include "files/PictureImage.h"
#include "files/PictureLoad.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/RegularFile.h"
#include "storage/ReplacingFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <span>

namespace {

const QByteArray kPngFormat = QByteArrayLiteral("png");
const QString kPngSuffix = QStringLiteral(".png");

// Qt's PNG writer turns a quality of 0 to 100 into a zlib level of 9 to 0, as (100 - quality) *
// 9 / 91; 80 gives level 1. The fastest level that still compresses: a 4096 x 4096 picture is
// written in a fraction of the time of Qt's default level 6, and a picture of cuts on white, the
// usual content, compresses nearly as well.
constexpr int kPngQuality = 80;

void savePng(const Picture &picture, const QString &fileName)
{
    QByteArray bytes;
    // An empty picture has no PNG form; it is saved as no bytes at all, as the bitmap writer does.
    // Open refuses such a file as it refuses any that holds no picture.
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
    ReplacingFile file(localFileName(fileName), static_cast<std::uint64_t>(bytes.size()));
    file.write(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size())));
    file.commit();
}

} // namespace

void PictureFile::load(Picture &picture, const QString &fileName, const PictureLimits &limits)
{
    PictureLoad load(fileName, PictureLoad::Purpose::Picture, 0, limits);
    load.waitForFinished();
    load.applyTo(picture);
}

Thumbnail PictureFile::thumbnail(const QString &fileName, int side, const PictureLimits &limits)
{
    PictureLoad load(fileName, PictureLoad::Purpose::Preview, side, limits);
    load.waitForFinished();
    return load.takeThumbnail();
}

void PictureFile::save(const Picture &picture, const QString &fileName)
{
    withMemoryMessage([&] {
        if (isPngName(fileName)) {
            savePng(picture, fileName);
        } else {
            saveBitmapFile(picture, localFileName(fileName));
        }
    });
}

bool PictureFile::isPngName(const QString &fileName)
{
    return fileName.endsWith(kPngSuffix, Qt::CaseInsensitive);
}

QStringList PictureFile::openPatterns()
{
    return PictureFormat::openPatterns();
}

bool PictureFile::isPictureFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (!suffix.isEmpty() && openPatterns().contains(QStringLiteral("*.") + suffix)) {
        return true;
    }
    try {
        const RegularFile file(localFileName(fileName));
        const PictureFormat format = PictureFormat::ofFile(file.descriptor());
        return format.kind != PictureFormat::Kind::TurnedAway && !format.name.isEmpty();
    } catch (const PictureError &) {
        return false;
    }
}
