// A recording of a large photo in a real window: the first frame, the whole photo, takes the
// encoder seconds, the drips after it little. Eight seconds of bleeding make about eight seconds
// of animation, the recording does not stop by itself, and while the file is finished the window
// answers and shows how far it is.
#include "ModalAnswers.h"
#include "Patience.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/OrdinaryFiles.h"
#include "windows/Main.h"
#include "windows/WindowCanvas.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <webp/demux.h>

namespace {

using std::chrono::milliseconds;

constexpr QSize kPhoto{9000, 6000};
constexpr milliseconds kBleeding{8000};
// Cuts made while recording, spread over the bleeding.
constexpr int kCuts = 8;

// The length of an animated WebP file: its frames' durations together, read without decoding the
// frames.
milliseconds animationLength(const QByteArray &file, int *frames)
{
    WebPData data{reinterpret_cast<const uint8_t *>(file.constData()),
                  static_cast<size_t>(file.size())};
    WebPDemuxer *demuxer = WebPDemux(&data);
    if (!demuxer) {
        return milliseconds(-1);
    }
    milliseconds length{0};
    *frames = 0;
    WebPIterator frame;
    if (WebPDemuxGetFrame(demuxer, 1, &frame)) {
        do {
            length += milliseconds(frame.duration);
            ++*frames;
        } while (WebPDemuxNextFrame(&frame));
        WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(demuxer);
    return length;
}

TEST(PhotoRecording, EightSecondsOfALargePhotoAreEightSecondsOfFramesAndTheWindowAnswers)
{
    BitmapFolder folder;
    const QString photo = folder.writeBytes(
        QStringLiteral("photo.jpg"),
        ForeignFiles::encode(OrdinaryFiles::content(kPhoto).convertToFormat(QImage::Format_RGB32),
                             "jpeg", 90));
    const auto window = std::make_unique<TfrmMain>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatience));
    window->openGivenPicture(photo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoadingPicture(); }, kPatience));
    ASSERT_EQ(window->picture().width(), kPhoto.width());

    const auto choose = [&](const char *item) {
        window->findChild<QAction *>(QString::fromLatin1(item))->trigger();
    };
    const auto cut = [&](int n) {
        const QPoint from = window->canvas()->mapTo(window.get(), QPoint(20 + 30 * n, 20 + 10 * n));
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(window->windowHandle(), from + QPoint(200, 40));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, from + QPoint(200, 40));
    };
    choose("mnRecord");
    ASSERT_TRUE(window->isRecording());
    for (int n = 0; n < kCuts; ++n) {
        cut(n);
        QTest::qWait(static_cast<int>(kBleeding.count() / kCuts));
    }

    // Stop, and answer the save dialog with a name; note when it came, and whether the progress
    // of the finishing came before it.
    const QString saved = folder.path(QStringLiteral("bleeding.webp"));
    bool progressShown = false;
    qint64 dialogAfter = -1;
    QElapsedTimer sinceStop;
    answering(
        [&] {
            sinceStop.start();
            choose("mnRecord");
        },
        {[&](QWidget &dialog) {
            dialogAfter = sinceStop.elapsed();
            nameAndEnter(saved)(dialog);
        }},
        &progressShown);

    EXPECT_FALSE(window->isRecording());
    int frames = 0;
    const milliseconds length = animationLength(BitmapFolder::contents(saved), &frames);
    // The ticks are the clock: a tick late now and then costs the animation its 100 ms.
    EXPECT_GE(length, kBleeding - milliseconds(1000));
    EXPECT_LE(length, kBleeding + milliseconds(1000));
    EXPECT_GT(frames, kCuts);
    std::printf("%d x %d: %lld ms of animation in %d frames; save dialog %lld ms after stopping, "
                "progress %s\n",
                kPhoto.width(), kPhoto.height(), static_cast<long long>(length.count()), frames,
                static_cast<long long>(dialogAfter), progressShown ? "shown" : "not needed");
}

} // namespace
