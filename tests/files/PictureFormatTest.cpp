// The format of a file, told by its first bytes: the formats people have pictures in go to the
// decoding helper, bitmaps and unknown content to the bitmap reader, and formats that exist mainly
// as a way into a decoder are turned away.

#include "files/PictureFormat.h"

#include "files/PictureFile.h"
#include "picture/Picture.h"
#include "tests/files/BitmapFolder.h"
#include "tests/support/RowName.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QByteArray tgaHeader(int idLength, int mapType, int imageType, int depth)
{
    // ID length, colour map type, image type, colour map (first, length, depth), origin, size 2 x
    // 2, depth, descriptor (Truevision TGA format, version 2.0).
    QByteArray header(18, '\0');
    header[0] = static_cast<char>(idLength);
    header[1] = static_cast<char>(mapType);
    header[2] = static_cast<char>(imageType);
    if (mapType == 1) {
        header[5] = 2;
        header[7] = 24;
    }
    header[12] = 2;
    header[14] = 2;
    header[16] = static_cast<char>(depth);
    return header;
}

struct SniffRow
{
    std::string name;
    QByteArray head;
    PictureFormat::Kind kind;
    const char *format;
};

const SniffRow kSniffs[] = {
    {"Bitmap", QByteArray("BM") + QByteArray(60, '\0'), PictureFormat::Kind::Bitmap, "bmp"},
    {"Png", QByteArray("\x89PNG\r\n\x1a\n", 8), PictureFormat::Kind::Foreign, "png"},
    {"Jpeg", QByteArray("\xff\xd8\xff\xe0", 4), PictureFormat::Kind::Foreign, "jpeg"},
    {"Gif", QByteArray("GIF89a"), PictureFormat::Kind::Foreign, "gif"},
    {"WebP", QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), PictureFormat::Kind::Foreign, "webp"},
    {"RiffThatIsNoWebP", QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), PictureFormat::Kind::Bitmap, ""},
    {"TiffLittleEndian", QByteArray("II*\0", 4), PictureFormat::Kind::Foreign, "tiff"},
    {"TiffBigEndian", QByteArray("MM\0*", 4), PictureFormat::Kind::Foreign, "tiff"},
    {"Pixmap", QByteArray("P6\n2 2\n255\n"), PictureFormat::Kind::Foreign, "ppm"},
    {"Icon",
     QByteArray("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\x16\0\0\0", 22) + QByteArray(16, 'x'),
     PictureFormat::Kind::Foreign, "ico"},
    {"Cursor",
     QByteArray("\0\0\2\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\x16\0\0\0", 22) + QByteArray(16, 'x'),
     PictureFormat::Kind::TurnedAway, "CUR"},
    // A TGA without an image ID begins with the bytes of a cursor's directory, 00 00 02 00, but
    // then tells no entries.
    {"TgaWithoutImageId", tgaHeader(0, 0, 2, 24) + QByteArray(12, 'x'),
     PictureFormat::Kind::Foreign, "tga"},
    {"TgaRunLengthColourMapped", tgaHeader(3, 1, 9, 8) + QByteArray(12, 'x'),
     PictureFormat::Kind::Foreign, "tga"},
    {"TgaOfADepthItsTypeCannotHave", tgaHeader(0, 0, 3, 24) + QByteArray(12, 'x'),
     PictureFormat::Kind::Bitmap, ""},
    {"Mng", QByteArray("\x8aMNG\r\n\x1a\n", 8), PictureFormat::Kind::TurnedAway, "MNG"},
    {"Icns", QByteArray("icns\0\0\0\x10", 8), PictureFormat::Kind::TurnedAway, "ICNS"},
    {"Jpeg2000", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12), PictureFormat::Kind::TurnedAway,
     "JPEG 2000"},
    {"Svg", QByteArray("<svg xmlns="), PictureFormat::Kind::TurnedAway, "SVG"},
    {"Words", QByteArray("just some words\n"), PictureFormat::Kind::Bitmap, ""},
};

class Sniffed : public testing::TestWithParam<SniffRow>
{};

TEST_P(Sniffed, FormatIsToldByTheFirstBytes)
{
    const SniffRow &row = GetParam();
    const PictureFormat format =
        PictureFormat::of(std::span(reinterpret_cast<const std::uint8_t *>(row.head.constData()),
                                    static_cast<std::size_t>(row.head.size())),
                          static_cast<std::uint64_t>(row.head.size()));
    EXPECT_EQ(format.kind, row.kind);
    EXPECT_EQ(format.name, QByteArray(row.format));
}

INSTANTIATE_TEST_SUITE_P(Heads, Sniffed, testing::ValuesIn(kSniffs), RowName());

TEST(PictureFormat, TgaWithoutImageIdOpens)
{
    BitmapFolder folder;
    // Two rows of two 24-bit pixels, bottom row first: blue, green; red, white.
    const QByteArray tga = tgaHeader(0, 0, 2, 24) + QByteArray::fromHex("ff0000"
                                                                        "00ff00"
                                                                        "0000ff"
                                                                        "ffffff");
    const QString fileName = folder.writeBytes(QStringLiteral("noid.tga"), tga);

    Picture picture;
    PictureFile::load(picture, fileName, PictureLimits());

    ASSERT_EQ(picture.width(), 2);
    ASSERT_EQ(picture.height(), 2);
    EXPECT_EQ(picture.pixel(0, 0), pixelFromRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(1, 0), pixelFromRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(0, 1), pixelFromRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(1, 1), pixelFromRgb(0, 255, 0));
}

} // namespace

namespace {

// The media types of the formats Open reads, as the desktop's MIME database names the patterns of
// the open dialog.
QSet<QString> typesOpenReads()
{
    const QMimeDatabase database;
    QSet<QString> types;
    for (const QString &pattern : PictureFile::openPatterns()) {
        const QString name = QStringLiteral("picture") + pattern.mid(1);
        types.insert(database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name());
    }
    return types;
}

QString resourceText(const char *name)
{
    QFile file(QStringLiteral(VRELL_RESOURCES_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(OpenWith, DesktopEntryOffersTheProgramForEveryTypeOpenReadsAndNoOther)
{
    // File managers list the program under "Open With" for these types.
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("\nMimeType=([^\n]*);\n"))
            .match(resourceText("jp.qvz.Vrell.desktop"));
    ASSERT_TRUE(line.hasMatch());
    const QStringList listed = line.captured(1).split(u';');
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), typesOpenReads());
    EXPECT_EQ(listed.size(), typesOpenReads().size()) << "a type listed twice";
}

TEST(OpenWith, MetainfoProvidesTheSameTypes)
{
    QSet<QString> provided;
    QRegularExpressionMatchIterator found =
        QRegularExpression(QStringLiteral("<mediatype>([^<]*)</mediatype>"))
            .globalMatch(resourceText("jp.qvz.Vrell.metainfo.xml"));
    while (found.hasNext()) {
        provided.insert(found.next().captured(1));
    }
    EXPECT_EQ(provided, typesOpenReads());
}

} // namespace
