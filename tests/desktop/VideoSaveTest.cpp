// A recording of a photo saved as an MP4 video and as a GIF animation from a real window, through
// the real save dialog. FFmpeg's own demuxer and H.264 decoder read the video as H.264 in 4:2:0 at
// ten frames a second, as long as the recording, with the index before the data and its first
// frame the picture at the start. Pillow reads the GIF as frames of 100 ms for as long, looping
// for ever, its last frame the picture as the recording ended with every pixel of the bleed in
// its exact colour.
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
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr QSize kPhoto{960, 540};
constexpr int kRecordingMs = 3000;
// The program's bleed, red 204.
constexpr Pixel kBleedPixel = 0xffcc0000u;

// What a recording of cuts across a photo, saved under a name of the suffix given, left.
struct SavedRecording
{
    QImage start; // the picture at the start
    QImage end;   // the picture as the recording ended
    double seconds = 0;
    QByteArray bytes;
};

void recordAndSave(const QString &suffix, SavedRecording *saved)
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
    saved->start = BitmapFolder::imageOf(window->picture());
    ASSERT_EQ(saved->start.size(), kPhoto);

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
    const QString fileName = folder.path(QStringLiteral("bleeding.") + suffix);
    answering(
        [&] {
            saved->seconds = static_cast<double>(recorded.elapsed()) / 1000.0;
            saved->end = BitmapFolder::imageOf(window->picture());
            choose("mnRecord");
        },
        {nameAndEnter(fileName)});
    saved->bytes = BitmapFolder::contents(fileName);
}

std::vector<Pixel> pixelsOf(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const auto *pixels = reinterpret_cast<const Pixel *>(argb.constBits());
    return {pixels, pixels + argb.width() * argb.height()};
}

TEST(VideoSave, ARecordingSavedAsMp4PlaysAsTheRecording)
{
    SavedRecording saved;
    recordAndSave(QStringLiteral("mp4"), &saved);
    ASSERT_FALSE(HasFatalFailure());

    const std::string_view file(saved.bytes.constData(),
                                static_cast<std::size_t>(saved.bytes.size()));
    ASSERT_NE(file.find("moov"), std::string_view::npos);
    EXPECT_LT(file.find("moov"), file.find("mdat"));
    const ReadVideo video = readVideo({saved.bytes.begin(), saved.bytes.end()});
    EXPECT_EQ(video.codec, static_cast<int>(AV_CODEC_ID_H264));
    EXPECT_EQ(video.pixelFormat, static_cast<int>(AV_PIX_FMT_YUV420P));
    EXPECT_EQ(video.frameRate.num, 10);
    EXPECT_EQ(video.frameRate.den, 1);
    EXPECT_NEAR(video.seconds, saved.seconds, 0.6);
    EXPECT_NEAR(static_cast<double>(video.frames.size()), video.seconds * 10, 0.5);
    ASSERT_FALSE(video.frames.empty());
    EXPECT_GE(psnr(pixelsOf(saved.start), video.frames.front(), kPhoto.width(), kPhoto.height(),
                   video.width),
              35.0);
}

TEST(VideoSave, ARecordingSavedAsGifShowsTheBleedExactly)
{
    SavedRecording saved;
    recordAndSave(QStringLiteral("gif"), &saved);
    ASSERT_FALSE(HasFatalFailure());

    const PillowGif gif = readGifWithPillow({saved.bytes.begin(), saved.bytes.end()});
    EXPECT_EQ(gif.loop, 0);
    ASSERT_EQ(QSize(gif.width, gif.height), kPhoto);
    EXPECT_NEAR(static_cast<double>(gif.frames.size()) / 10, saved.seconds, 0.6);
    EXPECT_TRUE(std::all_of(gif.milliseconds.begin(), gif.milliseconds.end(),
                            [](int milliseconds) { return milliseconds == 100; }));
    ASSERT_FALSE(gif.frames.empty());
    // The bleed's pixels, in the bleed's colour; the photo close to itself.
    const std::vector<Pixel> end = pixelsOf(saved.end);
    std::size_t bled = 0;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (end[i] == kBleedPixel) {
            ++bled;
            wrong += gif.frames.back()[i] == kBleedPixel ? 0u : 1u;
        }
    }
    EXPECT_GT(bled, 300u);
    EXPECT_EQ(wrong, 0u);
    EXPECT_GE(psnr(end, gif.frames.back(), kPhoto.width(), kPhoto.height(), kPhoto.width()), 28.0);
    EXPECT_GE(psnr(pixelsOf(saved.start), gif.frames.front(), kPhoto.width(), kPhoto.height(),
                   kPhoto.width()),
              28.0);
}

} // namespace
