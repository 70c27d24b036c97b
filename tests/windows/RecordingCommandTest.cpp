// File, Record: the window records its picture while the bleeding goes on, tells so in its title,
// and asks where to save the animation when the recording ends; cancelling asks whether to throw
// it away. A recording that stops by itself says why, and nothing of it is lost.

#include "tests/recording/DecodedAnimation.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QAction>
#include <QFile>
#include <QTimer>

namespace {

class RecordingCommand : public FileCommandsFixture
{
protected:
    void SetUp() override
    {
        FileCommandsFixture::SetUp();
        window->setRecordingDialog(&recordingDialog);
        window->setQuestion([this](const QString &question) {
            questions.append(question);
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }

    QAction *recordItem() const { return window->findChild<QAction *>(QStringLiteral("mnRecord")); }

    std::vector<std::uint8_t> savedFile(const QString &fileName) const
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return {bytes.begin(), bytes.end()};
    }

    ScriptedFileDialog recordingDialog;
    QStringList questions;
    QList<bool> answers;
};

TEST_F(RecordingCommand, RecordsTicksAndSavesAnAnimationWhereTheUserSays)
{
    choose("mnRecord");
    ASSERT_TRUE(window->isRecording());
    EXPECT_EQ(recordItem()->text(), QStringLiteral("録画を停止(&R)"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ゾルヴァン - 録画中 0:00"));
    // The ticks are the recording's clock, also while nothing drips.
    EXPECT_TRUE(bleedTimer()->isActive());

    // A cut of ten pixels that drip one pixel at the first tick; then ticks that change nothing.
    drag({{10, 10}, {20, 10}}, 1);
    random.push(0, 10);
    tick();
    for (int i = 0; i < 9; ++i) {
        tick();
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ゾルヴァン - 録画中 0:01"));
    const QImage carved = pictureCopy();
    const QString fileName = folder.path(QStringLiteral("bleeding.webp"));
    recordingDialog.confirm(fileName);

    choose("mnRecord");

    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(recordItem()->text(), QStringLiteral("録画を開始(&R)"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ゾルヴァン"));
    EXPECT_TRUE(reports.empty());
    const DecodedAnimation animation = decodeAnimation(savedFile(fileName));
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.width, carved.width());
    EXPECT_EQ(animation.frames.front().duration, std::chrono::milliseconds(100));
    // The picture at the start, then ten ticks of 100 ms each.
    EXPECT_EQ(animation.length(), std::chrono::milliseconds(1100));
    // The last frame is the picture as the recording ended: the cut and its drips.
    const auto at = [&](int x, int y) {
        return animation.frames.back()
            .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(animation.width) +
                    static_cast<std::size_t>(x)];
    };
    EXPECT_EQ(at(15, 10), kBleed);
    EXPECT_EQ(at(15, 11), kBleed);
    EXPECT_EQ(at(15, 12), kWhite);
    EXPECT_EQ(at(15, 11), carved.pixel(15, 11));
}

TEST_F(RecordingCommand, CancellingTheSaveAsksWhetherToThrowTheRecordingAway)
{
    choose("mnRecord");
    tick();
    // No at first: the dialog comes back; the second time, yes.
    answers = {false, true};

    choose("mnRecord");

    EXPECT_EQ(recordingDialog.runs(), 2);
    EXPECT_EQ(questions, (QStringList{QStringLiteral("録画を保存せずに捨てますか?"),
                                      QStringLiteral("録画を保存せずに捨てますか?")}));
    EXPECT_FALSE(window->isRecording());
}

TEST_F(RecordingCommand, PictureOfAnotherSizeStopsItAndSaysSoWithNothingLost)
{
    choose("mnRecord");
    tick();
    const QString fileName = folder.path(QStringLiteral("stopped.webp"));
    recordingDialog.confirm(fileName);

    open(folder.writePicture(QStringLiteral("other.bmp"), {30, 20}));
    tick();
    waitForPicture();

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports.front().message.isEmpty());
    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(recordingDialog.runs(), 1);
    const DecodedAnimation animation = decodeAnimation(savedFile(fileName));
    EXPECT_FALSE(animation.frames.empty());
}

} // namespace
