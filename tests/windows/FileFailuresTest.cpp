/*
 * Runs Open, Drop and Save on targets they must fail on and checks what each failure leaves
 * behind. A row of kFailures prepares its target in the test's folder and holds the expected
 * message, and FailedCommand::run then issues the command. The test records the picture, the
 * window size and the target beforehand and compares them afterwards. A last tick shows that the
 * drips started before the command still run.
 */
#include "tests/support/RowName.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTimer>
#include <QUrl>
#include <string>

namespace {

enum class Command
{
    Open,
    Drop,
    Save,
};

struct FailureRow
{
    std::string name;
    Command command;
    // Makes the file, or the lack of one, that the command fails on; returns its name.
    QString (*prepare)(const BitmapFolder &folder);
    // What the error box says; %1 stands for the file name.
    const char *message;
};

// The test fills in the file name with arg(); a message without %1 passes through arg() unchanged.
const char *const kCannotOpen = "ファイル %1 は開けません";
const char *const kCannotCreate = "ファイル %1 を作成できません";

const FailureRow kFailures[] = {
    {"OpenMissingFile", Command::Open,
     [](const BitmapFolder &folder) { return folder.path(QStringLiteral("missing.bmp")); },
     kCannotOpen},
    {"OpenFolder", Command::Open,
     [](const BitmapFolder &folder) { return folder.makeFolder(QStringLiteral("folder.bmp")); },
     kCannotOpen},
    {"OpenTruncatedFile", Command::Open,
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("truncated.bmp"),
                                  BitmapFolder::truncatedPicture({300, 200}, 1000));
     },
     "ストリームからの読み込みエラー"},
    {"OpenFileThatIsNoPictureAtAll", Command::Open,
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("picture.bmp"),
                                  QByteArrayLiteral("PK\x03\x04") + QByteArray(200, 0));
     },
     "ビットマップイメージが不正です"},
    // A file of no bytes is no picture, whatever its name.
    {"OpenEmptyFile", Command::Open,
     [](const BitmapFolder &folder) { return folder.writeBytes(QStringLiteral("empty.bmp"), {}); },
     "画像 %1 を読み込めません"},
    {"DropEmptyFile", Command::Drop,
     [](const BitmapFolder &folder) { return folder.writeBytes(QStringLiteral("empty.png"), {}); },
     "画像 %1 を読み込めません"},
    // A GIF by its content, whatever its name, goes to the GIF reader, which finds no picture.
    {"OpenBrokenGif", Command::Open,
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("picture.bmp"),
                                  QByteArrayLiteral("GIF89a") + QByteArray(200, 0));
     },
     "画像 %1 を読み込めません"},
    // The 72-byte file that claims 60000 x 60000 pixels: no window could show it.
    {"OpenPictureWiderAndTallerThanAnyWindow", Command::Open,
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("bomb.bmp"),
                                  BitmapFolder::emptyRunLengthPicture({60000, 60000}));
     },
     "ビットマップイメージが不正です"},
    {"OpenPictureOnePixelWiderThanAnyWindow", Command::Open,
     [](const BitmapFolder &folder) {
         // With a height of 1, the width of 32768 alone must cause the refusal; the tall row below
         // swaps the two numbers to test the height in the same way.
         return folder.writeBytes(QStringLiteral("wide.bmp"),
                                  BitmapFolder::emptyRunLengthPicture({32768, 1}));
     },
     "ビットマップイメージが不正です"},
    {"DropPictureOnePixelTallerThanAnyWindow", Command::Drop,
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("tall.bmp"),
                                  BitmapFolder::emptyRunLengthPicture({1, 32768}));
     },
     "ビットマップイメージが不正です"},
    {"DropMissingFile", Command::Drop,
     [](const BitmapFolder &folder) { return folder.path(QStringLiteral("missing.bmp")); },
     kCannotOpen},
    {"DropTruncatedFile", Command::Drop,
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("truncated.BMP"),
                                  BitmapFolder::truncatedPicture({300, 200}, 30));
     },
     "ストリームからの読み込みエラー"},
    {"SaveIntoMissingFolder", Command::Save,
     [](const BitmapFolder &folder) { return folder.path(QStringLiteral("missing/carved.bmp")); },
     kCannotCreate},
    {"SaveOverFolder", Command::Save,
     [](const BitmapFolder &folder) { return folder.makeFolder(QStringLiteral("folder.bmp")); },
     kCannotCreate},
    {"SaveOverReadOnlyFile", Command::Save,
     [](const BitmapFolder &folder) {
         // The file is a complete picture, so the later comparison of its bytes would show even a
         // Save that emptied it before failing.
         const QString fileName = folder.writePicture(QStringLiteral("kept.bmp"), {7, 5});
         QFile::setPermissions(fileName, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         return fileName;
     },
     kCannotCreate},
};

class FailedCommand : public FileCommandsFixture, public testing::WithParamInterface<FailureRow>
{
protected:
    // An ASSERT in here leaves only this function, not the test, which therefore goes on and has
    // to check the reports for itself.
    void run(Command command, const QString &fileName)
    {
        switch (command) {
        case Command::Open:
            open(fileName);
            break;
        case Command::Drop: {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(fileName)});
            // The drop counts as taken although the load fails: the result tells whether the data
            // was accepted, and the failure arrives as a report.
            ASSERT_TRUE(drop(data));
            break;
        }
        case Command::Save:
            // The dialog gets its answer before the menu item is chosen, since the command asks
            // for it while it runs.
            saveDialog.confirm(fileName);
            choose("mnSave");
            break;
        }
    }
};

TEST_P(FailedCommand, ResumesRepaintsThenShowsItsMessageAndChangesNeitherPictureNorFile)
{
    const FailureRow &row = GetParam();
    const QString fileName = row.prepare(folder);
    const QFileInfo target(fileName);
    // Root may write any file, so a read-only target stops nobody there.
    if (row.command == Command::Save && target.isFile() && target.isWritable()) {
        // Skipping here, before drag() has scripted any draws, leaves nothing over for TearDown to
        // complain of.
        GTEST_SKIP() << "this user may write a read-only file";
    }
    const bool targetWasFolder = target.isDir();
    const QByteArray targetBytes = BitmapFolder::contents(fileName);
    // Five pixels are traced from x = 20 to 25, which gives the five drips of length 3 that the
    // tick at the end needs five draws for.
    drag({{20, 30}, {25, 30}}, 3);
    const QImage before = pictureCopy();
    const QSize outer = window->size();
    markScreen();

    run(row.command, fileName);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, QString::fromUtf8(row.message).arg(fileName));
    EXPECT_TRUE(reports[0].bleeding);
    EXPECT_EQ(reports[0].marker, kWhite);
    EXPECT_EQ(pictureCopy(), before);
    EXPECT_EQ(window->size(), outer);
    // A new QFileInfo is needed, since target keeps the answers it cached before the command.
    EXPECT_EQ(QFileInfo(fileName).isDir(), targetWasFolder);
    EXPECT_EQ(BitmapFolder::contents(fileName), targetBytes);
    if (row.command == Command::Save) {
        EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    } else {
        // The confirmed Open has fixed the frame before the load failed.
        EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
        EXPECT_TRUE(frameIsFixed());
    }
    // The bleeding goes on over the picture as it was.
    EXPECT_TRUE(bleedTimer()->isActive());
    random.push(0, 5);
    tick();
    // The tick changes the picture at once, but the screen follows only when the queued flush and
    // its paint have run, so the shown pixel needs this.
    showPending();
    EXPECT_EQ(picturePixel(22, 31), kBleed);
    EXPECT_EQ(shownPixel(22, 31), kBleed);
}

INSTANTIATE_TEST_SUITE_P(Files, FailedCommand, testing::ValuesIn(kFailures), RowName());

} // namespace
