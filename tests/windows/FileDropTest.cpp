/*
 * Drops files on the main window and checks which drops are taken and what they change. A test
 * writes its file into the fixture's folder, wraps its URL in a QMimeData and hands that to
 * drop(), whose result tells whether the window took it. A taken drop must leave what Open leaves:
 * the new picture and the bsSingle frame. A refused one must leave the picture, the frame and the
 * error reports as they were.
 */
#include "files/PictureDropTarget.h"
#include "tests/files/ForeignFiles.h"
#include "tests/support/RowName.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <string>

namespace {

class FileDrop : public FileCommandsFixture
{};

TEST_F(FileDrop, DroppedBitmapOpensAsOpenWouldOpenItWithoutADialog)
{
    const QString fileName = folder.writePicture(QStringLiteral("Dropped.BMP"), {300, 200});
    // Three pixels are traced from x = 10 to 13, so three drips are under way when the file is
    // dropped. The tick below then takes three scripted draws, and one left over would fail
    // TearDown.
    drag({{10, 20}, {13, 20}}, 3);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fileName)});

    ASSERT_TRUE(drop(data));

    EXPECT_EQ(openDialog.runs(), 0);
    expectOpened(fileName, QSize(300, 200));
    // As after Open, the drips under way go on over the new picture.
    random.push(0, 3);
    tick();
    EXPECT_EQ(picturePixel(11, 21), kBleed);
}

TEST_F(FileDrop, DroppedPngOpensAsOpenWouldOpenIt)
{
    const QImage image = BitmapFolder::imageOf(BitmapFolder::patternPicture({40, 30}));
    const QString fileName =
        folder.writeBytes(QStringLiteral("Screenshot.PNG"), ForeignFiles::encode(image, "png"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fileName)});

    ASSERT_TRUE(drop(data));

    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(window->clientSize(), QSize(40, 30));
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
    EXPECT_EQ(pictureCopy(), image);
}

TEST_F(FileDrop, DropIsTakenAsACopyOnlySoThatNoFileManagerRemovesTheFile)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.writePicture(QStringLiteral("a.bmp"), {3, 3}))});
    // The refused drop comes first, since the taken one fixes the frame and would hide a change
    // made by the other.
    EXPECT_FALSE(drop(data, Qt::MoveAction));
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_TRUE(drop(data, Qt::MoveAction | Qt::CopyAction));
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
}

struct RefusedRow
{
    std::string name;
    // Runs inside the test, so that a row can put its files into that test's own folder.
    std::function<void(QMimeData &data, const BitmapFolder &folder)> fill;
};

const RefusedRow kRefused[] = {
    {"FileOfAnotherKind",
     [](QMimeData &data, const BitmapFolder &folder) {
         data.setUrls({QUrl::fromLocalFile(folder.writeBytes(QStringLiteral("a.txt"), "x"))});
     }},
    {"TwoBitmaps",
     [](QMimeData &data, const BitmapFolder &folder) {
         // Each file would do on its own; having two is what gets the drop refused.
         data.setUrls({QUrl::fromLocalFile(folder.writePicture(QStringLiteral("a.bmp"), {3, 3})),
                       QUrl::fromLocalFile(folder.writePicture(QStringLiteral("b.bmp"), {3, 3}))});
     }},
    {"RemoteBitmap",
     [](QMimeData &data, const BitmapFolder &) {
         data.setUrls({QUrl(QStringLiteral("https://example.org/a.bmp"))});
     }},
    {"Text",
     [](QMimeData &data, const BitmapFolder &) { data.setText(QStringLiteral("/tmp/a.bmp")); }},
};

class RefusedDrop : public FileCommandsFixture, public testing::WithParamInterface<RefusedRow>
{};

TEST_P(RefusedDrop, IsNotTakenAndChangesNothing)
{
    QMimeData data;
    GetParam().fill(data, folder);
    EXPECT_TRUE(PictureDropTarget::pictureFile(&data).isEmpty());
    const QImage before = pictureCopy();

    EXPECT_FALSE(drop(data));

    EXPECT_EQ(pictureCopy(), before);
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Data, RefusedDrop, testing::ValuesIn(kRefused), RowName());

} // namespace
