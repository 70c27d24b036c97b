#pragma once

#include "bmp/Thumbnail.h"
#include "core/UniqueFd.h"
#include "picture/PictureLimits.h"
#include "picture/PixelAllocator.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class HelperProcess;
class PictureError;
struct DecodeRequest;
class QSocketNotifier;
class QTimer;
struct HelperMessage;

// The decoding of one picture file of a foreign format by the sandboxed helper (vrell-decode),
// watched from the program. It starts at once and never blocks: with an event loop running,
// finished() is sent when it is over; without one, waitForFinished() waits.
//
// The helper tells the picture's size before it decodes, and again if the picture turns out to be
// of another size than its header said; each time the program checks its limits before it gives
// the helper memory for the pixels, so a picture that the limits refuse takes nothing of the
// program. The pixels come back through a pipe, straight into the picture's memory: the helper
// lends the pipe its own pages (vmsplice), so that reading them is the one copy. A
// helper that takes longer than a picture of its size can take is ended, as is one whose
// decoding is dropped (the object deleted, or cancel()).
class SandboxedDecoding : public QObject
{
    Q_OBJECT

public:
    enum class Purpose
    {
        // The whole picture, for Open.
        Picture,
        // A thumbnail within side x side, for the open dialog's preview: at most a few tens of
        // MiB and a second or two, or the size alone.
        Preview,
    };

    // fd is the file, open for reading; format the helper's name of its format. fileName names
    // the file in the messages.
    SandboxedDecoding(int fd, const QByteArray &format, const QString &fileName, Purpose purpose,
                      int side, const PictureLimits &limits, QObject *parent = nullptr);
    // Pixels of this size to convert through a colour profile: fd holds the profile followed by
    // the pixels (ProfileConversion.h). They come back as a decoded picture of that size.
    SandboxedDecoding(int fd, QSize convertedPixels, const QString &fileName, Purpose purpose,
                      const PictureLimits &limits, QObject *parent = nullptr);
    ~SandboxedDecoding() override;

    bool isFinished() const { return finished_; }
    // Blocks until the decoding is over; for tools and for loads without an event loop.
    void waitForFinished();
    // Ends the helper; nothing is sent.
    void cancel();

    // Once finished: the failure, or null when the picture came.
    const PictureError *error() const { return error_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The picture's pixels (Picture) or the thumbnail's (Preview), 0xffRRGGBB, top-down.
    PixelVector takePixels() { return std::move(pixels_); }
    // The size of the whole picture, also for a preview that shows the size alone.
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }

    // The most memory the helper held at once, as it told when it was done or gave up; 0 when it
    // told nothing.
    std::uint64_t helperPeakMemory() const { return helperPeakMemory_; }
    // The helper's threads at that moment, itself included; 0 when it told nothing.
    std::uint32_t helperThreads() const { return helperThreads_; }

    // How long the helper may take, for a picture of this many pixels.
    static std::chrono::milliseconds allowedTime(Purpose purpose, std::int64_t pixels);

signals:
    void finished();

private:
    void start(int fd, DecodeRequest request);
    // The helper has closed its socket: it has ended, or broken off the conversation.
    void concludeFromEnding();
    // Handles what the helper sent or how it ended; false once the decoding is over.
    bool step();
    void handle(const HelperMessage &message);
    // The helper found the picture too large or too slow for it, or took too long.
    enum class Cause
    {
        TooLarge,
        TooMuchWork,
    };
    void giveUp(const PictureError &error, Cause cause);
    void fail(const PictureError &error);
    // Takes what the pipe holds of the pixels; the decoding succeeds once the helper is done and
    // all of them are there.
    void readPipe();
    void closePipe();
    void endWith(std::unique_ptr<PictureError> error);
    void armWatchdog(std::chrono::milliseconds allowed);
    std::chrono::milliseconds remaining() const;

    QString fileName_;
    Purpose purpose_;
    PictureLimits limits_;
    std::unique_ptr<HelperProcess> helper_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *watchdog_ = nullptr;
    QElapsedTimer clock_;
    std::chrono::milliseconds allowed_{0};
    // The pipe the pixels come through, and how many bytes of them came.
    UniqueFd pipe_;
    QSocketNotifier *pipeNotifier_ = nullptr;
    std::size_t received_ = 0;
    bool toldDone_ = false;
    int width_ = 0;
    int height_ = 0;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    PixelVector pixels_;
    std::unique_ptr<PictureError> error_;
    bool finished_ = false;
    std::uint64_t helperPeakMemory_ = 0;
    std::uint32_t helperThreads_ = 0;
};
