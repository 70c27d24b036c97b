// The Edit menu: the carved picture copied to the clipboard as it is at that moment, and a picture
// pasted from the clipboard by Open's steps after its dialog: picture-size mode, the same limits
// and messages, transparency on white; a copied picture file opens that file.

#include "files/PictureImage.h"
#include "tests/files/ForeignFiles.h"
#include "tests/support/RowName.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// Works on the one clipboard of the whole application, which outlives the window that a test
// makes. Data is offered by offer() or set as plain mime data, the menu items are run through
// choose(), and the result is read from the picture or from the recorded reports.
class Clipboard : public FileCommandsFixture
{
protected:
    void TearDown() override
    {
        // What one test leaves on the clipboard would otherwise still be offered when the next
        // test's window starts.
        QGuiApplication::clipboard()->clear();
        FileCommandsFixture::TearDown();
    }

    // Puts data on the clipboard as another program would offer it.
    static void offer(const char *type, const QByteArray &bytes)
    {
        // The clipboard takes ownership in setMimeData, so the object must be on the heap and must
        // not be deleted here.
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(type), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // Reads the menu item's state without running the event loop first, so the tests that call
    // this right after a clipboard change rely on the item being up to date by then.
    bool pasteOffered() const
    {
        return window->findChild<QAction *>(QStringLiteral("mnPaste"))->isEnabled();
    }

    static QImage pattern(QSize size)
    {
        return BitmapFolder::imageOf(BitmapFolder::patternPicture(size));
    }
};

TEST_F(Clipboard, CopyTakesThePictureAsItIsAtThatMoment)
{
    drag({{10, 10}, {20, 10}});
    choose("mnCopy");
    // Taken before the second drag. If the clipboard held no image, the cast would give a null
    // QImage and the size check below would fail.
    const QImage copied =
        qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    // This cut comes after the copy, so (15, 30) is carved in the window but has to be white in
    // the copied image.
    drag({{10, 30}, {20, 30}});

    EXPECT_EQ(copied.size(), pictureSize());
    EXPECT_EQ(copied.pixel(15, 10), kBleed);
    EXPECT_EQ(copied.pixel(15, 30), kWhite);
}

struct PastedRow
{
    std::string name;
    const char *type;
    const char *format;
    // The mean difference allowed per colour channel. The test sums the differences of red, green
    // and blue and compares the sum with three times this value: 12 allows 36 in all for JPEG,
    // which loses detail, and 0 demands exact pixels.
    int tolerance;
};

const PastedRow kPasted[] = {
    {"Png", "image/png", "png", 0},
    {"Bitmap", "image/bmp", "bmp", 0},
    {"Jpeg", "image/jpeg", "jpeg", 12},
};

class PastedPicture : public Clipboard, public testing::WithParamInterface<PastedRow>
{};

TEST_P(PastedPicture, OpensAsOpenWould)
{
    // Drops any alpha channel, so the colours compared below cannot be changed by blending with
    // white.
    const QImage image = pattern({37, 21}).convertToFormat(QImage::Format_RGB32);
    offer(GetParam().type, ForeignFiles::encode(image, GetParam().format, 95));
    ASSERT_TRUE(pasteOffered());

    choose("mnPaste");

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
    EXPECT_EQ(window->clientSize(), QSize(37, 21));
    const QImage picture = pictureCopy();
    ASSERT_EQ(picture.size(), image.size());
    // The first pixel, one in the middle and the last one of a 37 by 21 picture, so a shifted,
    // mirrored or cut-off picture is likely to show.
    for (const QPoint at : {QPoint(0, 0), QPoint(18, 10), QPoint(36, 20)}) {
        const QRgb want = image.pixel(at);
        const QRgb got = picture.pixel(at);
        EXPECT_LE(qAbs(qRed(got) - qRed(want)) + qAbs(qGreen(got) - qGreen(want)) +
                      qAbs(qBlue(got) - qBlue(want)),
                  3 * GetParam().tolerance)
            << at.x() << "," << at.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PastedPicture, testing::ValuesIn(kPasted), RowName());

TEST_F(Clipboard, TransparentPastedPixelsLieOnWhite)
{
    // Both pixels have the same colour and differ in alpha alone: with alpha 0 the colour must
    // vanish into white, with 255 it must come through unchanged.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 0));
    image.setPixel(1, 0, qRgba(10, 20, 30, 255));
    offer("image/png", ForeignFiles::encode(image, "png"));

    choose("mnPaste");

    EXPECT_EQ(pictureCopy().pixel(0, 0), kWhite);
    EXPECT_EQ(pictureCopy().pixel(1, 0), qRgb(10, 20, 30));
}

TEST_F(Clipboard, CopiedPictureFileOpensThatFile)
{
    // The clipboard holds the file's URL and no pixels, so the paste has to read the file itself.
    // That is why the same checks apply as after the Open command.
    const QString fileName = folder.writePicture(QStringLiteral("copied.bmp"), {30, 20});
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(fileName)});
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(pasteOffered());

    choose("mnPaste");

    expectOpened(fileName, {30, 20});
}

TEST_F(Clipboard, PasteIsOfferedOnlyForAPicture)
{
    // The three offers go to one window in turn: text, two picture files, then image data. The
    // item must therefore stay off for the first two and come on again for the last.
    QGuiApplication::clipboard()->setText(QStringLiteral("ことば"));
    EXPECT_FALSE(pasteOffered());
    auto *twoFiles = new QMimeData;
    twoFiles->setUrls({QUrl::fromLocalFile(folder.writePicture(QStringLiteral("a.bmp"), {2, 2})),
                       QUrl::fromLocalFile(folder.writePicture(QStringLiteral("b.bmp"), {2, 2}))});
    QGuiApplication::clipboard()->setMimeData(twoFiles);
    EXPECT_FALSE(pasteOffered());
    offer("image/png", ForeignFiles::encode(pattern({3, 3}), "png"));
    EXPECT_TRUE(pasteOffered());
}

TEST_F(Clipboard, PictureBeyondTheLimitsIsRefusedWithOpensMessage)
{
    const QSize before = pictureSize();
    // The width of 40000 is over the limit of 32767 while the height is tiny, so the side length
    // alone is what gets the picture refused.
    offer("image/png", ForeignFiles::pngBomb(40000, 2));

    choose("mnPaste");

    ASSERT_EQ(reports.size(), 1u);
    // A pasted picture has no file name, so the message names the clipboard's picture where a name
    // would stand.
    EXPECT_EQ(reports.front().message,
              QStringLiteral("画像 クリップボードの画像 は大きすぎて開けません: 一辺は 32767 "
                             "ピクセルまでです"));
    EXPECT_EQ(pictureSize(), before);
}

TEST_F(Clipboard, OwnCopyPastesBack)
{
    drag({{10, 10}, {20, 10}});
    const QImage carved = pictureCopy();
    choose("mnCopy");
    choose("mnNew");
    // Without this check the comparison at the end would also pass if New had left the carved
    // picture in place and the paste had done nothing.
    ASSERT_NE(pictureCopy(), carved);

    choose("mnPaste");

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(pictureCopy().size(), carved.size());
    EXPECT_EQ(pictureCopy(), carved);
}

} // namespace
