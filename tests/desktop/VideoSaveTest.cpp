// A recording saved as an MP4 video from a real window, through the real save dialog: FFmpeg's own
// demuxer and H.264 decoder read it as H.264 in 4:2:0 at ten frames a second, as long as the
// recording, with the index before the data and its first frame the picture at the start.
#include "ModalAnswers.h"
#include "Patience.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/OrdinaryFiles.h"
#include "tests/video/ReadVideo.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr QSize kPhoto{960, 540};
constexpr int kRecordingMs = 3000;

TEST(VideoSave, ARecordingSavedAsMp4PlaysAsTheRecording)
{
    BitmapFolder folder;
    const QString photo = folder.writeBytes(
        QStringLiteral("photo.jpg"),
        ForeignFiles::encode(OrdinaryFiles::content(kPhoto).convertToFormat(QImage::Format_RGB32),
                             "jpeg", 95));
    const auto window = std::make_unique<TfrmMain>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    window->openGivenPicture(photo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoadingPicture(); }, kPatience));
    const QImage start = BitmapFolder::imageOf(window->picture());
    ASSERT_EQ(start.size(), kPhoto);

    const auto choose = [&](const char *item) {
        window->findChild<QAction *>(QString::fromLatin1(item))->trigger();
    };
    QElapsedTimer recorded;
    choose("mnRecord");
    recorded.start();
    for (int n = 0; n < 3; ++n) {
        const QPoint from = window->canvas()->mapTo(window.get(), QPoint(100 + 200 * n, 80));
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(window->windowHandle(), from + QPoint(150, 60));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, from + QPoint(150, 60));
        QTest::qWait(kRecordingMs / 3);
    }

    // Stop, and type the name with its suffix into the real dialog.
    const QString saved = folder.path(QStringLiteral("bleeding.mp4"));
    double seconds = 0;
    answering(
        [&] {
            seconds = static_cast<double>(recorded.elapsed()) / 1000.0;
            choose("mnRecord");
        },
        {nameAndEnter(saved)});

    const QByteArray bytes = BitmapFolder::contents(saved);
    const std::string_view file(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ASSERT_NE(file.find("moov"), std::string_view::npos);
    EXPECT_LT(file.find("moov"), file.find("mdat"));
    const ReadVideo video = readVideo({bytes.begin(), bytes.end()});
    EXPECT_EQ(video.codec, static_cast<int>(AV_CODEC_ID_H264));
    EXPECT_EQ(video.pixelFormat, static_cast<int>(AV_PIX_FMT_YUV420P));
    EXPECT_EQ(video.frameRate.num, 10);
    EXPECT_EQ(video.frameRate.den, 1);
    EXPECT_NEAR(video.seconds, seconds, 0.6);
    EXPECT_NEAR(static_cast<double>(video.frames.size()), video.seconds * 10, 0.5);
    ASSERT_FALSE(video.frames.empty());
    const QImage first = start.convertToFormat(QImage::Format_ARGB32);
    const auto *pixels = reinterpret_cast<const Pixel *>(first.constBits());
    EXPECT_GE(psnr({pixels, pixels + kPhoto.width() * kPhoto.height()}, video.frames.front(),
                   kPhoto.width(), kPhoto.height(), video.width),
              35.0);
}

} // namespace
