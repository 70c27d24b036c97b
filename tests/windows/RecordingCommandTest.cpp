// File, Record: the window records its picture while the bleeding goes on, tells so in its title,
// and asks where to save the animation when the recording ends; cancelling asks whether to throw
// it away. A recording that stops by itself says why, and nothing of it is lost; nor is anything
// lost when the save fails. The saved animation plays in Qt's own reader as in libwebp's.

#include "core/BleedTick.h"
#include "tests/recording/DecodedAnimation.h"
#include "tests/support/RowName.h"
#include "tests/video/ReadVideo.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <new>
#include <optional>
#include <semaphore>
#include <string_view>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // Ten ticks of a cut whose pixels drip, with another cut between two ticks and ticks that
    // change nothing at the end.
    void recordCutsAndDrips();
    // One tick in which every dripping slot draws draw: it moves when that is 0 out of 0, 1 and 2.
    void tickDrawing(std::uint32_t draw);
    // A tick that changes the picture: a one-pixel cut at the n-th place along a row before it.
    void tickWithCut(int n)
    {
        drag({{10 + 3 * n, 10}, {11 + 3 * n, 10}}, 1);
        tickDrawing(2);
    }

    std::vector<std::uint8_t> savedFile(const QString &fileName) const
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return {bytes.begin(), bytes.end()};
    }

    // Whether a progress dialog is up, or is still to come up by itself: its timer that shows it
    // once its delay is over still runs. Once its work is done, neither may be.
    bool progressMayComeUp() const
    {
        for (const QProgressDialog *progress : window->findChildren<QProgressDialog *>()) {
            if (progress->isVisible()) {
                return true;
            }
            for (const QTimer *timer : progress->findChildren<QTimer *>()) {
                if (timer->isActive()) {
                    return true;
                }
            }
        }
        return false;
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

TEST_F(RecordingCommand, ClosingTheWindowAsksWhereToSaveTheRecordingFirst)
{
    choose("mnRecord");
    drag({{10, 10}, {20, 10}}, 1);
    random.push(0, 10);
    tick();
    const QString fileName = folder.path(QStringLiteral("closed.webp"));
    recordingDialog.confirm(fileName);

    window->close();

    EXPECT_EQ(recordingDialog.runs(), 1);
    EXPECT_FALSE(window->isRecording());
    const DecodedAnimation animation = decodeAnimation(savedFile(fileName));
    EXPECT_EQ(animation.frames.size(), 2u);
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

void RecordingCommand::tickDrawing(std::uint32_t draw)
{
    const CutPointStore &store = window->engine().store;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (store.dripLeft[slot] > 0) {
            random.push(draw);
        }
    }
    tick();
}

void RecordingCommand::recordCutsAndDrips()
{
    choose("mnRecord");
    drag({{10, 10}, {40, 10}}, 3);
    tickDrawing(0);
    tickDrawing(1);
    drag({{60, 30}, {90, 35}}, 2);
    tickDrawing(0);
    for (int i = 0; i < 7; ++i) {
        tickDrawing(2);
    }
}

// A frame the encoder fails on (here: no memory for it) ends the recording there; the frames
// before it are the user's, offered for saving with the reason the recording stopped.
TEST_F(RecordingCommand, AFailedFrameStopsTheRecordingAndOffersEveryFrameBefore)
{
    // The encoder's frames: the picture at the start, then one a tick, each tick changing it.
    constexpr int kFailingFrame = 3;
    constexpr int kTicksNoOneWaitsFor = 500;
    window->setBeforeEachRecordedFrame([frames = 0]() mutable {
        if (frames++ == kFailingFrame) {
            throw std::bad_alloc();
        }
    });
    const QString fileName = folder.path(QStringLiteral("failed.webp"));
    recordingDialog.confirm(fileName);
    choose("mnRecord");
    QImage atFailingTick;
    for (int n = 0; n < 6; ++n) {
        if (n + 1 == kFailingFrame) {
            atFailingTick = pictureCopy();
        }
        tickWithCut(n);
    }
    // The encoding thread meets the failure in its own time, and a tick after it sees it.
    for (int i = 0; i < kTicksNoOneWaitsFor && window->isRecording(); ++i) {
        QTest::qWait(10);
        tickDrawing(2);
    }

    ASSERT_FALSE(window->isRecording());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().message, QStringLiteral("録画を止めました: メモリを確保できません"));
    EXPECT_EQ(recordingDialog.runs(), 1);
    EXPECT_TRUE(questions.isEmpty());
    const DecodedAnimation animation = decodeAnimation(savedFile(fileName));
    ASSERT_EQ(animation.frames.size(), static_cast<std::size_t>(kFailingFrame));
    EXPECT_EQ(animation.length(), kFailingFrame * kBleedTick);
    // The last frame is the picture as the tick before the failing one left it.
    const QImage last(reinterpret_cast<const uchar *>(animation.frames.back().pixels.data()),
                      animation.width, animation.height, QImage::Format_ARGB32);
    EXPECT_EQ(last, atFailingTick.convertToFormat(QImage::Format_ARGB32));
}

// Finishing waits for the encoder, which takes seconds on a large photo: the window goes on
// answering meanwhile and shows how far the file is.
TEST_F(RecordingCommand, TheWindowAnswersWhileTheFileIsFinished)
{
    constexpr std::chrono::seconds kLongestHold{20};
    std::binary_semaphore held{0};
    std::atomic<int> frames = 0;
    window->setBeforeEachRecordedFrame([&] {
        // Every frame after the first waits until the window has shown that it answers.
        if (frames++ > 0) {
            EXPECT_TRUE(held.try_acquire_for(kLongestHold));
        }
    });
    choose("mnRecord");
    tickWithCut(0);
    tickWithCut(1);
    const QString fileName = folder.path(QStringLiteral("finished.webp"));
    recordingDialog.confirm(fileName);
    bool answered = false;
    bool progressShown = false;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] {
        answered = true;
        const auto *progress = window->findChild<QProgressDialog *>();
        progressShown = progress && progress->isVisible() &&
                        progress->labelText() == QStringLiteral("録画を仕上げています…");
        held.release();
        held.release();
    });
    later.start(std::chrono::milliseconds(800));
    // The finished file's progress is gone for good while the save dialog is open.
    bool progressWhileSaving = true;
    recordingDialog.whileOpen([&] { progressWhileSaving = progressMayComeUp(); });

    choose("mnRecord");

    EXPECT_TRUE(answered);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(progressWhileSaving);
    EXPECT_FALSE(window->isRecording());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(recordingDialog.runs(), 1);
    const DecodedAnimation animation = decodeAnimation(savedFile(fileName));
    EXPECT_EQ(animation.frames.size(), 3u);
}

// Makes a save into a folder fail until it is lifted, as the user meets it.
enum class Obstacle
{
    // The folder takes no new files. The superuser may write into any folder, so the thread that
    // saves, the user-interface thread, takes the file-system identity of an ordinary user
    // (setfsuid()), which no other thread shares.
    ReadOnlyFolder,
    // Files may not grow beyond a few bytes, as on a full disk.
    FileSizeLimit,
};

class SaveObstacle
{
public:
    SaveObstacle(Obstacle obstacle, const QString &folder)
        : obstacle_(obstacle), folder_(QFile::encodeName(folder).toStdString())
    {
        if (obstacle == Obstacle::ReadOnlyFolder) {
            EXPECT_EQ(::chmod(folder_.c_str(), kReadOnly), 0);
            if (::geteuid() == 0) {
                ::setfsgid(kNobody);
                ::setfsuid(kNobody);
            }
            return;
        }
        // Past the limit, the system ends the process unless the signal is ignored, as the program
        // does: the write fails instead.
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit_), 0);
        struct sigaction ignore
        {};
        ignore.sa_handler = SIG_IGN;
        EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction_), 0);
        rlimit small = previousLimit_;
        small.rlim_cur = kFileSizeLimit;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~SaveObstacle()
    {
        if (obstacle_ == Obstacle::ReadOnlyFolder) {
            if (::geteuid() == 0) {
                ::setfsuid(0);
                ::setfsgid(0);
            }
            ::chmod(folder_.c_str(), kWritable);
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
        ::sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    SaveObstacle(const SaveObstacle &) = delete;
    SaveObstacle &operator=(const SaveObstacle &) = delete;

    static constexpr rlim_t kFileSizeLimit = 64;

private:
    static constexpr uid_t kNobody = 65534;
    static constexpr mode_t kReadOnly = 0555;
    static constexpr mode_t kWritable = 0755;

    Obstacle obstacle_;
    std::string folder_;
    rlimit previousLimit_{};
    struct sigaction previousAction_
    {};
};

struct FailedSaveCase
{
    std::string name;
    Obstacle obstacle;
    // What the error box says; %1 stands for the file's name.
    const char *message;
};

void PrintTo(const FailedSaveCase &row, std::ostream *out)
{
    *out << row.name;
}

class FailedRecordingSave : public RecordingCommand,
                            public testing::WithParamInterface<FailedSaveCase>
{};

TEST_P(FailedRecordingSave, SaysWhyAndOffersTheRecordingAgain)
{
    recordCutsAndDrips();
    const QImage carved = pictureCopy();
    const QString blocked = folder.makeFolder(QStringLiteral("blocked"));
    // An ordinary user reaches the folder; only the folder itself refuses.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path(QString())).constData(), 0755), 0);
    const QString fileName = blocked + QStringLiteral("/bleeding.webp");
    recordingDialog.confirm(fileName);
    std::optional<SaveObstacle> obstacle(std::in_place, GetParam().obstacle, blocked);
    std::size_t reportsWhenAskedAgain = 0;
    recordingDialog.whileOpen([&] {
        if (recordingDialog.runs() == 2) {
            reportsWhenAskedAgain = reports.size();
            obstacle.reset();
        }
    });

    choose("mnRecord");
    obstacle.reset();

    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(recordingDialog.runs(), 2);
    // The box came before the dialog opened again, and nothing was asked about throwing it away.
    EXPECT_EQ(reportsWhenAskedAgain, 1u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().message, QString::fromUtf8(GetParam().message).arg(fileName));
    EXPECT_TRUE(questions.isEmpty());
    const std::vector<std::uint8_t> saved = savedFile(fileName);
    EXPECT_GT(saved.size(), SaveObstacle::kFileSizeLimit);
    const DecodedAnimation animation = decodeAnimation(saved);
    ASSERT_FALSE(animation.frames.empty());
    EXPECT_EQ(animation.length(), std::chrono::milliseconds(1100));
    const QImage last(reinterpret_cast<const uchar *>(animation.frames.back().pixels.data()),
                      animation.width, animation.height, QImage::Format_ARGB32);
    EXPECT_EQ(last, carved.convertToFormat(QImage::Format_ARGB32));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, FailedRecordingSave,
    testing::Values(FailedSaveCase{"ReadOnlyFolder", Obstacle::ReadOnlyFolder,
                                   "ファイル %1 を作成できません: 許可がありません"},
                    FailedSaveCase{"FullDisk", Obstacle::FileSizeLimit,
                                   "ストリームへの書き込みエラー: ファイルが大きすぎます"}),
    RowName());

// Named .mp4, the recording is saved as an MP4 video: H.264 in an MP4 file whose index comes first.
// The video's frames are checked against the recording in the video room's tests.
TEST_F(RecordingCommand, ANameEndingMp4SavesAVideo)
{
    recordCutsAndDrips();
    const QString fileName = folder.path(QStringLiteral("bleeding.mp4"));
    recordingDialog.confirm(fileName);

    choose("mnRecord");

    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(recordingDialog.runs(), 1);
    const std::vector<std::uint8_t> saved = savedFile(fileName);
    const std::string_view bytes(reinterpret_cast<const char *>(saved.data()), saved.size());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(4, 4), "ftyp");
    ASSERT_NE(bytes.find("moov"), std::string_view::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
}

// Named .gif, the recording is saved as a GIF animation, which Pillow reads as a frame of 100 ms a
// tick, looping for ever, with the bleed and the white picture in their exact colours: the picture
// as the recording ended is the last frame, pixel for pixel.
TEST_F(RecordingCommand, ANameEndingGifSavesAnAnimationWithTheBleedExact)
{
    recordCutsAndDrips();
    const QImage carved = pictureCopy().convertToFormat(QImage::Format_RGB32);
    const QString fileName = folder.path(QStringLiteral("bleeding.gif"));
    recordingDialog.confirm(fileName);

    choose("mnRecord");

    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(recordingDialog.runs(), 1);
    const PillowGif gif = readGifWithPillow(savedFile(fileName));
    EXPECT_EQ(gif.loop, 0);
    EXPECT_EQ(gif.width, carved.width());
    EXPECT_EQ(gif.height, carved.height());
    // The picture at the start, then the ten ticks.
    ASSERT_EQ(gif.frames.size(), 11u);
    EXPECT_TRUE(std::all_of(gif.milliseconds.begin(), gif.milliseconds.end(),
                            [](int milliseconds) { return milliseconds == 100; }));
    std::size_t bled = 0;
    std::size_t wrong = 0;
    for (int y = 0; y < carved.height(); ++y) {
        for (int x = 0; x < carved.width(); ++x) {
            const QRgb expected = carved.pixel(x, y) | 0xff000000u;
            bled += expected == kBleed ? 1u : 0u;
            wrong += gif.frames.back()[offsetOf(x, y, gif.width)] == expected ? 0u : 1u;
        }
    }
    EXPECT_GT(bled, 30u);
    EXPECT_EQ(wrong, 0u);
}

// A name of a format the recordings are not saved in is refused, saying which they are saved in,
// and the dialog asks again: never an animated WebP under a .png name.
TEST_F(RecordingCommand, ANameOfAnotherFormatIsRefusedAndAskedAgain)
{
    recordCutsAndDrips();
    const QString png = folder.path(QStringLiteral("bleeding.png"));
    const QString webp = folder.path(QStringLiteral("bleeding.webp"));
    recordingDialog.confirm(png);
    recordingDialog.whileOpen([&] {
        if (recordingDialog.runs() == 2) {
            recordingDialog.confirm(webp);
        }
    });

    choose("mnRecord");

    EXPECT_EQ(recordingDialog.runs(), 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().message,
              QStringLiteral(
                  "ファイル %1 は PNG の形式では保存できません。保存できる形式: WebP、MP4、GIF")
                  .arg(png));
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_FALSE(decodeAnimation(savedFile(webp)).frames.empty());
}

struct ConversionCase
{
    std::string name;
    const char *fileName;
    const char *progressText;
};

void PrintTo(const ConversionCase &row, std::ostream *out)
{
    *out << row.name;
}

class RecordingConversion : public RecordingCommand,
                            public testing::WithParamInterface<ConversionCase>
{};

// The conversion to another format runs while the window goes on, with a Cancel button: cancelled,
// it leaves no file, keeps the recording and asks again where to save it.
TEST_P(RecordingConversion, CancelledKeepsTheRecordingAndAsksAgain)
{
    recordCutsAndDrips();
    const QString converted = folder.path(QString::fromUtf8(GetParam().fileName));
    const QString webp = folder.path(QStringLiteral("bleeding.webp"));
    recordingDialog.confirm(converted);
    bool cancelled = false;
    bool progressWhenAskedAgain = true;
    recordingDialog.whileOpen([&] {
        if (recordingDialog.runs() > 1) {
            progressWhenAskedAgain = progressMayComeUp();
            recordingDialog.confirm(webp);
            return;
        }
        // Once the dialog has gone, the conversion's progress is the window's.
        QTimer::singleShot(0, window.get(), [&] {
            for (QProgressDialog *progress : window->findChildren<QProgressDialog *>()) {
                if (progress->labelText() == QString::fromUtf8(GetParam().progressText)) {
                    progress->cancel();
                    cancelled = true;
                }
            }
        });
    });

    choose("mnRecord");

    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(progressWhenAskedAgain);
    EXPECT_EQ(recordingDialog.runs(), 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(QFile::exists(converted));
    EXPECT_FALSE(decodeAnimation(savedFile(webp)).frames.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingConversion,
    testing::Values(ConversionCase{"Mp4", "bleeding.mp4", "録画を MP4 動画に変換しています…"},
                    ConversionCase{"Gif", "bleeding.gif",
                                   "録画を GIF アニメーションに変換しています…"}),
    RowName());

// Qt's own reader of WebP files composes the frames itself, as image viewers do: it must show the
// frames that libwebp's decoder shows, each for as long.
TEST_F(RecordingCommand, PlaysInQtsReaderAsInLibwebps)
{
    recordCutsAndDrips();
    const QString fileName = folder.path(QStringLiteral("bleeding.webp"));
    recordingDialog.confirm(fileName);
    choose("mnRecord");
    const DecodedAnimation animation = decodeAnimation(savedFile(fileName));
    ASSERT_GE(animation.frames.size(), 3u);

    QImageReader reader(fileName);
    ASSERT_TRUE(reader.supportsAnimation()) << reader.format().toStdString();
    EXPECT_EQ(reader.imageCount(), static_cast<int>(animation.frames.size()));
    for (std::size_t i = 0; i < animation.frames.size(); ++i) {
        const QImage frame = reader.read();
        ASSERT_FALSE(frame.isNull()) << "frame " << i << ": " << reader.errorString().toStdString();
        const DecodedFrame &expected = animation.frames[i];
        const QImage decoded(reinterpret_cast<const uchar *>(expected.pixels.data()),
                             animation.width, animation.height, QImage::Format_ARGB32);
        EXPECT_EQ(frame.convertToFormat(QImage::Format_ARGB32), decoded) << "frame " << i;
        EXPECT_EQ(reader.nextImageDelay(), expected.duration.count()) << "frame " << i;
    }
}

// The box that asks whether to throw the recording away names the answer that does it; Esc, like
// its default button, goes back to saving.
TEST_F(RecordingCommand, OnlyTheDiscardButtonThrowsTheRecordingAway)
{
    window->setQuestion({});
    choose("mnRecord");
    tick();
    recordingDialog.cancel();
    QStringList buttons;
    int boxes = 0;
    // Looks for the box as soon as the event loop runs inside it.
    QTimer answerer;
    answerer.setInterval(0);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        ++boxes;
        if (boxes == 1) {
            questions.append(box->text());
            for (QAbstractButton *button : box->buttons()) {
                buttons.append(button->text());
            }
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("捨てる")) {
                button->click();
            }
        }
        answerer.stop();
    });
    answerer.start();

    choose("mnRecord");

    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(recordingDialog.runs(), 2);
    EXPECT_EQ(questions, QStringList{QStringLiteral("録画を保存せずに捨てますか?")});
    EXPECT_TRUE(buttons.contains(QStringLiteral("捨てる")));
    EXPECT_EQ(buttons.size(), 2);
    EXPECT_FALSE(window->isRecording());
}

} // namespace
