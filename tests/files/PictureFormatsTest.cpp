// Picture files of other formats than bitmaps: which reader a file goes to, what a photo or a
// screenshot becomes in the picture, the limits before decoding, and saving as PNG.

#include "bmp/BitmapFile.h"
#include "files/LocalFileName.h"
#include "files/PictureFile.h"
#include "picture/PictureErrors.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/TestLimits.h"
#include "tests/support/RowName.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ForeignFiles::encode;
using ForeignFiles::pngBomb;

// Default-constructed limits, for the loads whose outcome does not turn on size. kFailures copies
// them while it is being initialised, so this definition has to stay above that table.
const PictureLimits kNoLimits;

// A picture whose pixels all differ from their neighbours, as an image of the given format.
QImage patternImage(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    // QImage's equality compares the pixel format as well as the pixels, so the default format has
    // to be the one loaded() returns, or the exact comparisons below fail on equal colours.
    return BitmapFolder::imageOf(BitmapFolder::patternPicture(size)).convertToFormat(format);
}

// The message a load of fileName fails with, and whether it left the picture alone.
struct Failure
{
    // The text of the PictureError, or "(loaded)" when nothing was thrown.
    std::string message;
    // Stays false after a load that succeeds, so a case that expects a failure then misses on both
    // fields.
    bool pictureUnchanged = false;
};

// Loads into a picture that already holds a 5 x 4 pattern and compares it with a copy taken
// beforehand. Starting from an empty picture would hide a load that clears or half fills its
// target before it throws. Exceptions other than PictureError pass through and fail the test.
Failure loadFailure(const QString &fileName, const PictureLimits &limits = kNoLimits)
{
    Picture picture = BitmapFolder::patternPicture({5, 4});
    const QImage before = BitmapFolder::imageOf(picture);
    try {
        PictureFile::load(picture, fileName, limits);
    } catch (const PictureError &error) {
        return {error.what(), BitmapFolder::imageOf(picture) == before};
    }
    // No expected message reads like this, so a load that unexpectedly succeeds shows up as a
    // plain mismatch of texts.
    return {"(loaded)", false};
}

// Lets a PictureError escape: GoogleTest reports it as a failure of the calling test, so callers
// need no check of their own.
QImage loaded(const QString &fileName)
{
    Picture picture;
    PictureFile::load(picture, fileName, kNoLimits);
    return BitmapFolder::imageOf(picture);
}

// Puts the file name, as UTF-8, in place of the first "%s" only; a "%s" inside the name itself is
// left as it is. The pattern must contain one: otherwise find() gives npos and replace() throws
// std::out_of_range.
std::string withName(const char *pattern, const QString &fileName)
{
    std::string text = pattern;
    text.replace(text.find("%s"), 2, fileName.toStdString());
    return text;
}

// Compares channel by channel, with the tolerance inclusive: 127 and 128 are near at 1, 127 and
// 129 are not. Alpha is ignored, so a test that cares about it has to check it separately.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// GoogleTest builds a new fixture object for each test and each parameter row, so no test works
// with the folder object of another.
class PictureFormats : public testing::Test
{
protected:
    BitmapFolder folder;
};

// Formats Qt writes without loss: a picture in them opens with exactly its pixels.
struct LosslessRow
{
    std::string name;
    const char *format;
    const char *fileName;
    // Handed to encode(): -1 leaves the writer's default, while 100 makes Qt's WebP writer code
    // without loss, which the exact comparison needs.
    int quality;
};

// The two PNG rows named "photo.bmp" and "screenshot" show that the content picks the reader: a
// wrong suffix or none must not matter.
const LosslessRow kLossless[] = {
    {"Png", "png", "a.png", -1},
    {"PngNamedAsBitmap", "png", "photo.bmp", -1},
    {"PngWithoutSuffix", "png", "screenshot", -1},
    {"Tiff", "tiff", "a.tif", -1},
    {"LosslessWebP", "webp", "a.webp", 100},
    {"Ppm", "ppm", "a.ppm", -1},
};

// Adds only the parameter interface, since PictureFormats already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class LosslessFormat : public PictureFormats, public testing::WithParamInterface<LosslessRow>
{};

TEST_P(LosslessFormat, OpensWithExactlyItsPixels)
{
    const LosslessRow &row = GetParam();
    // Qt has its TIFF and WebP writers in plugins that may not be installed. Without the writer
    // there is no file to open, so the row is skipped rather than failed.
    if (!QImageWriter::supportedImageFormats().contains(row.format)) {
        GTEST_SKIP() << "no writer for " << row.format;
    }
    const QImage image = patternImage({7, 5});
    const QString fileName = folder.writeBytes(QString::fromLatin1(row.fileName),
                                               encode(image, row.format, row.quality));

    EXPECT_EQ(loaded(fileName), image);
}

INSTANTIATE_TEST_SUITE_P(Formats, LosslessFormat, testing::ValuesIn(kLossless), RowName());

// An icon holds one picture at several sizes: Open shows the largest, wherever the file has it.
TEST_F(PictureFormats, IconOpensItsLargestImage)
{
    // The largest image stands second of three, so a reader that took the first entry would show
    // 16 x 11 and one that took the last 48 x 32.
    const QImage largest = patternImage({128, 85});
    const QString fileName = folder.writeBytes(
        QStringLiteral("sizes.ico"),
        ForeignFiles::icon({patternImage({16, 11}), largest, patternImage({48, 32})}));

    EXPECT_EQ(loaded(fileName), largest);
}

TEST_F(PictureFormats, BitmapNamedAsPngGoesThroughTheBitmapReaderWithItsMessages)
{
    // Written with saveBitmapFile() directly, because PictureFile::save() would go by the suffix
    // and make a real PNG.
    const QString whole = folder.path(QStringLiteral("whole.png"));
    saveBitmapFile(BitmapFolder::patternPicture({6, 3}), localFileName(whole));
    EXPECT_EQ(loaded(whole), patternImage({6, 3}));

    const QString cut =
        folder.writeBytes(QStringLiteral("cut.png"), BitmapFolder::truncatedPicture({6, 3}, 60));
    const Failure failure = loadFailure(cut);
    // The bitmap reader's own wording, which names no file. Had the suffix sent the file to
    // another reader, the message would be of the kind cannotRead() builds, with the name in it.
    EXPECT_EQ(failure.message, "ストリームからの読み込みエラー");
    EXPECT_TRUE(failure.pictureUnchanged);
}

TEST_F(PictureFormats, TransparentPixelsLieOnWhite)
{
    // A 2 x 3 picture: opaque, fully transparent and half transparent pixels.
    QImage image(2, 3, QImage::Format_ARGB32);
    // Laid on white, a channel c with alpha a becomes c * a / 255 + 255 - a. The expected values
    // below follow from this.
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 0));
    image.setPixel(0, 1, qRgba(255, 0, 0, 128));
    image.setPixel(1, 1, qRgba(0, 0, 0, 128));
    image.setPixel(0, 2, qRgba(0, 255, 0, 1));
    image.setPixel(1, 2, qRgba(200, 100, 50, 254));
    const QString fileName = folder.writeBytes(QStringLiteral("t.png"), encode(image, "png"));

    const QImage picture = loaded(fileName);

    ASSERT_EQ(picture.size(), QSize(2, 3));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(10, 20, 30));
    // The colour stored under a fully transparent pixel, here 10, 20, 30, must not show through.
    EXPECT_EQ(picture.pixel(1, 0), qRgb(255, 255, 255));
    // With alpha 128, red gives 128 + 127 = 255, and green and blue give 0 + 127 = 127. The
    // tolerance of 1 leaves room for other ways of rounding.
    EXPECT_PRED3(near, picture.pixel(0, 1), qRgb(255, 127, 127), 1);
    EXPECT_PRED3(near, picture.pixel(1, 1), qRgb(127, 127, 127), 1);
    EXPECT_PRED3(near, picture.pixel(0, 2), qRgb(254, 255, 254), 1);
    // Alpha 254 on blue 50 gives 49.8 + 1 = 50.8, so 51: nearly opaque pixels are still blended.
    EXPECT_PRED3(near, picture.pixel(1, 2), qRgb(200, 100, 51), 1);
    // near() does not look at alpha, so this loop is what proves that no transparency is left in
    // the picture.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            EXPECT_EQ(qAlpha(picture.pixel(x, y)), 255) << x << "," << y;
        }
    }
}

TEST_F(PictureFormats, SixteenBitChannelsBecomeEightBits)
{
    QImage image(3, 2, QImage::Format_RGBX64);
    // 257 * v in 16 bits is v in 8 bits exactly.
    const auto channel = [](int v) { return static_cast<ushort>(257 * v); };
    // The red values are 0, 10 and 20. For 20 the file holds 257 * 20 = 5140, or 0x1414, which
    // comes back as 20 whether the reader keeps the high byte or divides by 257, so exact equality
    // can be asked for.
    for (int x = 0; x < 3; ++x) {
        image.setPixelColor(x, 0, QColor::fromRgba64(channel(10 * x), channel(20), channel(255)));
        image.setPixelColor(x, 1, QColor::fromRgba64(channel(255), 0, channel(128)));
    }
    const QString fileName = folder.writeBytes(QStringLiteral("deep.png"), encode(image, "png"));
    // If the writer had stored 8 bits a channel, the comparisons below would pass without any
    // conversion from 16 bits having taken place.
    QImageReader check(fileName);
    ASSERT_EQ(check.imageFormat(), QImage::Format_RGBX64) << "the fixture is not a 16-bit PNG";

    const QImage picture = loaded(fileName);

    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(picture.pixel(x, 0), qRgb(10 * x, 20, 255));
        EXPECT_EQ(picture.pixel(x, 1), qRgb(255, 0, 128));
    }
}

TEST_F(PictureFormats, ColourProfileIsConvertedToSrgb)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(40, 160, 90));
    image.setPixel(1, 0, qRgb(200, 30, 120));
    // Only attaches the profile and leaves the pixel values alone, so the same numbers now mean
    // other colours, and a reader that ignored the profile would return them unchanged.
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QString fileName = folder.writeBytes(QStringLiteral("wide.png"), encode(image, "png"));
    const QColorTransform toSrgb = QColorSpace(QColorSpace::AdobeRgb)
                                       .transformationToColorSpace(QColorSpace(QColorSpace::SRgb));

    const QImage picture = loaded(fileName);

    for (int x = 0; x < 2; ++x) {
        const QRgb expected = toSrgb.map(image.pixel(x, 0));
        // Guards the fixture: if the transform left a colour as it was, a load without any
        // conversion would pass too.
        EXPECT_NE(expected, image.pixel(x, 0)) << "the fixture's colours would not change";
        EXPECT_PRED3(near, picture.pixel(x, 0), expected, 1) << x;
    }
}

TEST_F(PictureFormats, PortraitPhotoStandsUprightAsItsOrientationTagSays)
{
    const QString fileName =
        folder.writeBytes(QStringLiteral("portrait.jpg"), ForeignFiles::portraitPhoto({16, 32}));

    const QImage picture = loaded(fileName);

    ASSERT_EQ(picture.size(), QSize(16, 32));
    // The size alone cannot tell a correct turn from one the wrong way round, which is also 16 x
    // 32 but has red and blue swapped. Both points lie in mid-width, four pixels from the top and
    // from the bottom, and the tolerance of 24 allows for JPEG's losses.
    EXPECT_PRED3(near, picture.pixel(8, 4), qRgb(255, 0, 0), 24);
    EXPECT_PRED3(near, picture.pixel(8, 28), qRgb(0, 0, 255), 24);
}

TEST_F(PictureFormats, JpegOpensNearItsPixels)
{
    QImage image(24, 16, QImage::Format_RGB32);
    // One flat colour leaves JPEG no detail to lose, so a tolerance of 4 levels is enough even
    // though the format is lossy.
    image.fill(qRgb(30, 140, 220));
    const QString fileName =
        folder.writeBytes(QStringLiteral("photo.jpeg"), encode(image, "jpeg", 95));

    const QImage picture = loaded(fileName);

    ASSERT_EQ(picture.size(), image.size());
    EXPECT_PRED3(near, picture.pixel(12, 8), qRgb(30, 140, 220), 4);
}

struct FailureRow
{
    std::string name;
    // A function rather than a name, because the folder exists only once the test's fixture does,
    // long after this table is initialised. It makes whatever the case needs and returns the path.
    std::function<QString(const BitmapFolder &folder)> file;
    PictureLimits limits;
    // Also a function: most of the messages contain the full path, which is known only after
    // file() has run.
    std::function<std::string(const QString &fileName)> message;
};

// For content that is recognised as a picture but cannot be decoded, in contrast to cannotOpen(),
// where there is no regular file to read from.
std::string cannotRead(const QString &fileName)
{
    return withName("画像 %s を読み込めません", fileName);
}

std::string cannotOpen(const QString &fileName)
{
    return withName("ファイル %s は開けません", fileName);
}

// A picture of another format than bitmaps says what is too large about it, and names the file.
std::string tooLarge(const QString &fileName)
{
    return withName("画像 %s は大きすぎて開けません: 空いているメモリに収まりません", fileName);
}

// This limit is on a single side, and holds however much memory is free.
std::string tooLong(const QString &fileName)
{
    return withName("画像 %s は大きすぎて開けません: 一辺は 32767 ピクセルまでです", fileName);
}

// Takes the file name only to fit FailureRow::message; this text does not mention the file.
std::string invalidBitmap(const QString &)
{
    return "ビットマップイメージが不正です";
}

const FailureRow kFailures[] = {
    {"TruncatedPng",
     [](const BitmapFolder &folder) {
         // The first half still begins with the PNG signature, so the file is recognised as a PNG
         // and fails only in decoding.
         const QByteArray png = encode(patternImage({64, 64}), "png");
         return folder.writeBytes(QStringLiteral("cut.png"), png.left(png.size() / 2));
     },
     kNoLimits, cannotRead},
    {"PngBombBeyondTheMemory",
     [](const BitmapFolder &folder) {
         // 30000 x 30000 is 900 million pixels, about 3.6 GB at four bytes each, against the 1 GiB
         // of this row. Each side is below 32767, so only the memory limit can refuse it.
         return folder.writeBytes(QStringLiteral("bomb.png"), pngBomb(30000, 30000));
     },
     programLimitsWith(std::uint64_t{1} << 30), tooLarge},
    {"PngBombBeyondTheLargestWindow",
     [](const BitmapFolder &folder) {
         // 40000 x 2 is just 80000 pixels, next to nothing beside this row's 1 TiB, so the refusal
         // can come only from the side that exceeds 32767.
         return folder.writeBytes(QStringLiteral("wide.png"), pngBomb(40000, 2));
     },
     programLimitsWith(std::uint64_t{1} << 40), tooLong},
    {"JpegBeyondTheMemory",
     [](const BitmapFolder &folder) {
         // The row's limit is 300 * 200 * 4 * 2 - 1 = 479999 bytes, one less than two buffers of
         // four bytes a pixel, which tests the edge of the check rather than a gross excess.
         return folder.writeBytes(QStringLiteral("big.jpg"),
                                  encode(patternImage({300, 200}), "jpeg"));
     },
     programLimitsWith(300 * 200 * 4 * 2 - 1), tooLarge},
    // Content that no reader recognises is no bitmap either, whatever its name.
    {"NotAPictureAtAll",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("notes.png"), "just some words\n");
     },
     kNoLimits, invalidBitmap},
    {"Folder",
     [](const BitmapFolder &folder) { return folder.makeFolder(QStringLiteral("pictures.png")); },
     kNoLimits, cannotOpen},
    {"MissingFile",
     [](const BitmapFolder &folder) { return folder.path(QStringLiteral("gone.png")); }, kNoLimits,
     cannotOpen},
};

class FailingLoad : public PictureFormats, public testing::WithParamInterface<FailureRow>
{};

TEST_P(FailingLoad, TellsWhyAndLeavesThePictureAlone)
{
    const FailureRow &row = GetParam();
    // Has to run before the load and before row.message(), as both need the path it returns.
    const QString fileName = row.file(folder);

    const Failure failure = loadFailure(fileName, row.limits);

    EXPECT_EQ(failure.message, row.message(fileName));
    EXPECT_TRUE(failure.pictureUnchanged);
}

INSTANTIATE_TEST_SUITE_P(Files, FailingLoad, testing::ValuesIn(kFailures), RowName());

TEST_F(PictureFormats, FifoIsNeitherWaitedForNorRead)
{
    const QString fileName = folder.path(QStringLiteral("pipe.png"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(localFileName(fileName).c_str(), 0600), 0);

    EXPECT_EQ(loadFailure(fileName).message, cannotOpen(fileName));
    // Without a suffix the name decides nothing, so this reaches the check by content, which must
    // not wait on the FIFO either.
    const QString unnamed = folder.path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(localFileName(unnamed).c_str(), 0600), 0);
    EXPECT_FALSE(PictureFile::isPictureFile(unnamed));
}

TEST_F(PictureFormats, PngNamesAreSavedAsPngNamesOfNoPictureFormatAsBitmap)
{
    const Picture picture = BitmapFolder::patternPicture({9, 4});
    for (const char *name : {"a.png", "B.PNG", "c.Png"}) {
        const QString fileName = folder.path(QString::fromLatin1(name));
        PictureFile::save(picture, fileName);
        const QByteArray bytes = BitmapFolder::contents(fileName);
        ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << name;
        // IHDR: 8 bits a channel, colour type 2 (RGB, no alpha).
        EXPECT_EQ(bytes.at(24), 8) << name;
        // Offset 25 comes after the signature (8 bytes), the chunk's length and type (8), width
        // and height (8) and the bit depth at 24.
        EXPECT_EQ(bytes.at(25), 2) << name;
        // Qt decodes the bytes here without the program's own loading, so an error that saving and
        // loading share cannot cancel itself out; the check after it covers the round trip.
        EXPECT_EQ(QImage::fromData(bytes, "png").convertToFormat(QImage::Format_RGB32),
                  BitmapFolder::imageOf(picture))
            << name;
        EXPECT_EQ(loaded(fileName), BitmapFolder::imageOf(picture)) << name;
    }
    // Only the last suffix counts, so "f.png.bmp" is a bitmap. A name with no suffix, or with one
    // that belongs to no picture format, becomes a bitmap too.
    for (const char *name : {"d.bmp", "e", "f.png.bmp", "g.DIB", "h.txt"}) {
        const QString fileName = folder.path(QString::fromLatin1(name));
        PictureFile::save(picture, fileName);
        EXPECT_TRUE(BitmapFolder::contents(fileName).startsWith("BM")) << name;
    }
}

// A name with the suffix of another format that Qt writes is saved in that format, whatever the
// letter case: lossless ones with exactly the picture's pixels, JPEG near them.
struct SavedFormatRow
{
    std::string name;
    const char *fileName;
    const char *qtFormat; // what Qt's reader must find in the file
    int tolerance;        // in levels of a channel
};

class SavedFormat : public PictureFormats, public testing::WithParamInterface<SavedFormatRow>
{};

TEST_P(SavedFormat, IsTheFormatTheNameAsksFor)
{
    const SavedFormatRow &row = GetParam();
    // 33 x 17 is one more than a multiple of 16 each way, so block-based formats such as JPEG have
    // partly filled blocks at the right and bottom edges.
    const Picture picture = BitmapFolder::patternPicture({33, 17});
    const QString fileName = folder.path(QString::fromLatin1(row.fileName));
    PictureFile::save(picture, fileName);

    QImageReader reader(fileName);
    // Asked before read(), because afterwards the reader may have no further image to tell a
    // format for. Qt checks the content, so a bitmap saved under another suffix would be found
    // out.
    EXPECT_EQ(reader.format(), QByteArray(row.qtFormat));
    const QImage written = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage expected = BitmapFolder::imageOf(picture);
    // Stops here if the file could not be decoded: a null image has size 0 x 0, and the loop would
    // read pixels outside it.
    ASSERT_EQ(written.size(), expected.size());
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = written.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, row.tolerance);
}

// Tolerance 0 for WebP requires the program to save it without loss. JPEG gets 48 because the
// pattern changes from each pixel to the next, which is the detail that format keeps worst.
INSTANTIATE_TEST_SUITE_P(Names, SavedFormat,
                         testing::Values(SavedFormatRow{"Jpg", "photo.jpg", "jpeg", 48},
                                         SavedFormatRow{"Jpeg", "photo.JPEG", "jpeg", 48},
                                         SavedFormatRow{"Webp", "carved.webp", "webp", 0},
                                         SavedFormatRow{"Tiff", "carved.tif", "tiff", 0},
                                         SavedFormatRow{"Ppm", "carved.ppm", "ppm", 0}),
                         RowName());

// A name with the suffix of a format the program reads but does not write is refused, naming the
// formats it writes, and no file is made: a bitmap under a GIF's name would open nowhere as a GIF.
TEST_F(PictureFormats, NameOfAFormatNotWrittenIsRefusedAndWritesNothing)
{
    const Picture picture = BitmapFolder::patternPicture({5, 5});
    for (const char *name : {"bleeding.gif", "icon.ICO", "a.tga", "grey.pgm", "ink.pbm"}) {
        const QString fileName = folder.path(QString::fromLatin1(name));
        try {
            PictureFile::save(picture, fileName);
            // Does not leave the test as FAIL() would, so the remaining names are still tried.
            ADD_FAILURE() << name << " was saved";
        } catch (const PictureError &error) {
            // The message shows the suffix in capitals whatever the name has: "a.tga" gives TGA.
            // The "%s" stays in the pattern for withName() to fill in.
            const std::string pattern = "ファイル %s は " +
                                        QFileInfo(fileName).suffix().toUpper().toStdString() +
                                        " の形式では保存できません。保存できる形式: "
                                        "BMP、PNG、JPEG、WebP、TIFF、PPM";
            EXPECT_EQ(error.what(), withName(pattern.c_str(), fileName)) << name;
        }
        EXPECT_FALSE(QFileInfo::exists(fileName)) << name;
    }
}

TEST_F(PictureFormats, EmptyPictureIsSavedAsNoBytesWhichOpenRefuses)
{
    const QString fileName = folder.path(QStringLiteral("empty.png"));
    // A picture without pixels has no valid PNG form, so the save succeeds with a file of zero
    // bytes.
    PictureFile::save(Picture(), fileName);
    EXPECT_EQ(QFileInfo(fileName).size(), 0);
    const Failure failure = loadFailure(fileName);
    // Empty content gets the cannot-read message, unlike the text in the NotAPictureAtAll row,
    // which is reported as an invalid bitmap.
    EXPECT_EQ(failure.message, withName("画像 %s を読み込めません", fileName));
    EXPECT_TRUE(failure.pictureUnchanged);
}

TEST_F(PictureFormats, PngSaveReplacesFilesAsBitmapSavesDo)
{
    const Picture picture = BitmapFolder::patternPicture({3, 3});

    // Through a link, the file it points to is written and the link stays.
    const QString target = folder.writeBytes(QStringLiteral("target.png"), "old");
    const QString link = folder.path(QStringLiteral("link.png"));
    // The link's target is relative, and so is resolved from the folder the link lies in, not from
    // the working directory of the test.
    ASSERT_EQ(::symlink("target.png", localFileName(link).c_str()), 0);
    PictureFile::save(picture, link);
    // A save that renamed a finished file over the given name would replace the link itself and
    // leave "target.png" with its old content.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(loaded(target), BitmapFolder::imageOf(picture));

    // A FIFO is no file to replace.
    const QString pipe = folder.path(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(localFileName(pipe).c_str(), 0600), 0);
    try {
        // Opening a FIFO for writing can block as well when nobody reads from it, so the save has
        // to refuse it without waiting.
        PictureFile::save(picture, pipe);
        ADD_FAILURE() << "saved onto a FIFO";
    } catch (const PictureError &error) {
        EXPECT_EQ(error.what(), withName("ファイル %s を作成できません", pipe));
    }
    struct stat status
    {};
    ASSERT_EQ(::stat(localFileName(pipe).c_str(), &status), 0);
    // The refusal must also leave the FIFO in place, neither removed nor replaced by a regular
    // file.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // A folder that does not exist leaves nothing behind.
    const QString missing = folder.path(QStringLiteral("no/such.png"));
    EXPECT_THROW(PictureFile::save(picture, missing), PictureError);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(PictureFormats, OpenPatternsNameBitmapsAndTheCommonFormats)
{
    const QStringList patterns = PictureFile::openPatterns();
    for (const char *pattern :
         {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp", "*.tif", "*.tiff"}) {
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(pattern))) << pattern;
    }
    // Qt counts bmp among its own formats, so a list that joins those with the program's bitmap
    // patterns could name it twice.
    EXPECT_EQ(patterns.count(QStringLiteral("*.bmp")), 1);
}

TEST_F(PictureFormats, PictureFilesAreKnownByNameOrByContent)
{
    // The content "x" is no picture, so a known suffix is enough by itself, in any letter case.
    // Only "noname" below has to be recognised by its bytes.
    EXPECT_TRUE(PictureFile::isPictureFile(folder.writeBytes(QStringLiteral("a.PNG"), "x")));
    EXPECT_TRUE(PictureFile::isPictureFile(folder.writeBytes(QStringLiteral("a.jpeg"), "x")));
    EXPECT_TRUE(PictureFile::isPictureFile(
        folder.writeBytes(QStringLiteral("noname"), encode(patternImage({2, 2}), "png"))));
    EXPECT_FALSE(PictureFile::isPictureFile(folder.writeBytes(QStringLiteral("a.txt"), "words")));
    // A file that does not exist, under a name without a suffix, gives false rather than an
    // exception.
    EXPECT_FALSE(PictureFile::isPictureFile(folder.path(QStringLiteral("missing"))));
}

} // namespace
