// The desktop command where there is no screen to read: Qt's offscreen platform. The command says
// so, and the window, the picture and the bleeding go on as they were.
#include "tests/windows/FileCommandsFixture.h"
#include "windows/Desktop.h"

#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

using DesktopCommand = FileCommandsFixture;

TEST_F(DesktopCommand, WithoutAScreenToReadSaysSoAndChangesNothing)
{
    drag({{10, 20}, {30, 20}}, 4);
    showPending();
    const QImage picture = pictureCopy();
    const QImage screen = shown();
    ASSERT_TRUE(bleedTimer()->isActive());

    choose("mnDesktop");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().message,
              QStringLiteral("画面を取り込めませんでした: 表示の仕組み offscreen "
                             "には読み取れる画面がありません"));
    EXPECT_FALSE(window->isCapturingDesktop());
    EXPECT_EQ(window->desktopView(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_EQ(pictureCopy(), picture);
    EXPECT_EQ(shown(), screen);
    // The cut goes on dripping.
    EXPECT_TRUE(reports.front().bleeding);
    EXPECT_TRUE(bleedTimer()->isActive());
}

TEST_F(DesktopCommand, EndsARecordingFirstAndAsksWhereToSaveIt)
{
    ScriptedFileDialog recordingDialog;
    window->setRecordingDialog(&recordingDialog);
    choose("mnRecord");
    ASSERT_TRUE(window->isRecording());
    const QString fileName = folder.path(QStringLiteral("before.webp"));
    recordingDialog.confirm(fileName);

    choose("mnDesktop");

    // The recording ended while the main window was there, its dialog run before the capture.
    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(recordingDialog.runs(), 1);
    EXPECT_TRUE(QFile::exists(fileName));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !reports.empty(); }));
    EXPECT_EQ(window->desktopView(), nullptr);
}

} // namespace
