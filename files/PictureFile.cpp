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

// The formats a picture is saved in other than bitmaps, by the suffix of the name, through Qt's
// writers. Qt's PNG writer turns a quality of 0 to 100 into a zlib level of 9 to 0, as (100 -
// quality) * 9 / 91; 80 gives level 1: the fastest level that still compresses, nearly as well as
// the default on a picture of cuts on white. JPEG at 90 keeps the cuts' edges sharp; WebP at 100
// is lossless.
struct WrittenFormat
{
    const char *suffix;
    const char *writer;
    int quality; // -1: the writer's default
};
constexpr WrittenFormat kWrittenFormats[] = {
    {"png", "png", 80},  {"jpg", "jpeg", 90},  {"jpeg", "jpeg", 90}, {"webp", "webp", 100},
    {"tif", "tiff", -1}, {"tiff", "tiff", -1}, {"ppm", "ppm", -1},   {"pnm", "ppm", -1},
};
// What the error names: the program's own bitmaps, then Qt's writers in the order above.
const char *const kWrittenNames[] = {"BMP", "PNG", "JPEG", "WebP", "TIFF", "PPM"};

QString suffixOf(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

const WrittenFormat *writtenFormatOf(const QString &fileName)
{
    const QString suffix = suffixOf(fileName);
    for (const WrittenFormat &format : kWrittenFormats) {
        if (suffix == QLatin1String(format.suffix)) {
            return &format;
        }
    }
    return nullptr;
}

// Whether the name asks for a picture format that the program reads but does not write (GIF,
// icons, TGA, grey and black-and-white Netpbm): saving a bitmap under it would be a lie.
bool namesUnwrittenFormat(const QString &fileName)
{
    const QString pattern = QStringLiteral("*.") + suffixOf(fileName);
    return !suffixOf(fileName).isEmpty() && PictureFile::openPatterns().contains(pattern) &&
           pattern != QLatin1String("*.bmp") && pattern != QLatin1String("*.dib");
}

void saveWithQt(const Picture &picture, const QString &fileName, const WrittenFormat &format)
{
    QByteArray bytes;
    // An empty picture has no form in these formats; it is saved as no bytes at all, as the
    // bitmap writer does. Open refuses such a file as it refuses any that holds no picture.
    if (!picture.isEmpty()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format.writer);
        writer.setQuality(format.quality);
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
        if (const WrittenFormat *format = writtenFormatOf(fileName)) {
            saveWithQt(picture, fileName, *format);
        } else if (namesUnwrittenFormat(fileName)) {
            QStringList names;
            for (const char *name : kWrittenNames) {
                names << QString::fromLatin1(name);
            }
            throw cannotSaveAsError(localFileName(fileName),
                                    suffixOf(fileName).toUpper().toStdString(),
                                    names.join(QStringLiteral("、")).toStdString());
        } else {
            saveBitmapFile(picture, localFileName(fileName));
        }
    });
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
