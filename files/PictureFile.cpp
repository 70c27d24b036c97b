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
#include <QStringList>
#include <span>
#include <string>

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
    int quality;      // -1: the writer's default
    const char *name; // as a message names it
};
constexpr WrittenFormat kWrittenFormats[] = {
    {"png", "png", 80, "PNG"},     {"jpg", "jpeg", 90, "JPEG"}, {"jpeg", "jpeg", 90, "JPEG"},
    {"webp", "webp", 100, "WebP"}, {"tif", "tiff", -1, "TIFF"}, {"tiff", "tiff", -1, "TIFF"},
    {"ppm", "ppm", -1, "PPM"},     {"pnm", "ppm", -1, "PPM"},
};

// The formats save() writes, as a message lists them: the program's own bitmaps, then those of
// the table above, each once.
std::string writtenFormatNames()
{
    QStringList names{QStringLiteral("BMP")};
    for (const WrittenFormat &format : kWrittenFormats) {
        const QString name = QString::fromLatin1(format.name);
        if (!names.contains(name)) {
            names << name;
        }
    }
    return names.join(QStringLiteral("、")).toStdString();
}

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
    const QString suffix = suffixOf(fileName);
    const QString pattern = QStringLiteral("*.") + suffix;
    return !suffix.isEmpty() && PictureFile::openPatterns().contains(pattern) &&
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
            throw cannotSaveAsError(localFileName(fileName),
                                    suffixOf(fileName).toUpper().toStdString(),
                                    writtenFormatNames());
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
