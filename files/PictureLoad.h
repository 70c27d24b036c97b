#pragma once

#include "bmp/EmbeddedStream.h"
#include "bmp/Thumbnail.h"
#include "files/SandboxedDecoding.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "picture/PictureLimits.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <span>
#include <vector>

// Reading one picture file as the program opens it, whatever its format, for Open (the whole
// picture) or the open dialog's preview (a thumbnail). The file's first bytes decide how: a
// bitmap, an empty file and whatever no signature fits go to the program's own bitmap reader, at
// once, and the colour profile a bitmap embeds to the helper; the formats people have go to the
// sandboxed helper (SandboxedDecoding), which works while the event loop goes on; a format the
// program does not open is refused with a message that names it.
//
// finished() is sent once the load is over, also when it was over at once (then after the event
// at hand); without an event loop, waitForFinished() waits.
class PictureLoad : public QObject
{
    Q_OBJECT

public:
    using Purpose = SandboxedDecoding::Purpose;

    PictureLoad(const QString &fileName, Purpose purpose, int side, const PictureLimits &limits,
                QObject *parent = nullptr);
    // The same for a picture file's bytes (a picture pasted from the clipboard); name stands for
    // the file's name in the messages.
    PictureLoad(const QByteArray &bytes, const QString &name, Purpose purpose, int side,
                const PictureLimits &limits, QObject *parent = nullptr);
    ~PictureLoad() override;

    const QString &fileName() const { return fileName_; }
    bool isFinished() const;
    void waitForFinished();

    // Once finished: the failure, or null.
    const PictureError *error() const;
    // Throws the failure, if there was one.
    void throwIfFailed() const;
    // Replaces picture with the file's picture (Picture purpose), once finished without failure.
    void applyTo(Picture &picture);
    // The preview (Preview purpose), once finished without failure: the picture's size and its
    // thumbnail, which a picture too large to be decoded for a preview lacks.
    Thumbnail takeThumbnail();
    // The most memory the decoding helper held at once, and its threads, once finished; 0 for a
    // bitmap, which the program reads itself.
    std::uint64_t helperPeakMemory() const { return decoding_ ? decoding_->helperPeakMemory() : 0; }
    std::uint32_t helperThreads() const { return decoding_ ? decoding_->helperThreads() : 0; }

signals:
    void finished();

private:
    void start(const std::string &path, Purpose purpose, int side, const PictureLimits &limits);
    void readBitmap(const std::string &localName, Purpose purpose, int side,
                    const PictureLimits &limits);
    // A bitmap whose pixels are a PNG or JPEG stream: the helper decodes the stream, which must
    // be of the header's size.
    void decodeEmbedded(const EmbeddedStream &stream, int width, int height, Purpose purpose,
                        int side, const PictureLimits &limits);
    void checkEmbeddedSize();
    // Converts the pixels the bitmap reader read (picture_, or thumbnail_'s) through the
    // profile the bitmap embeds, in the helper; they stay as read until it has finished.
    void convertBitmapColours(std::span<const std::uint32_t> pixels, int width, int height,
                              const std::vector<std::uint8_t> &icc, Purpose purpose,
                              const PictureLimits &limits);
    // Takes the converted pixels once the conversion has finished; a conversion that failed
    // leaves the pixels as read, and says so on standard error.
    void takeConversion();
    void finishNow(std::unique_ptr<PictureError> error);

    QString fileName_;
    std::unique_ptr<SandboxedDecoding> decoding_;
    // The conversion of a bitmap's pixels through its colour profile.
    std::unique_ptr<SandboxedDecoding> conversion_;
    bool conversionTaken_ = false;
    std::unique_ptr<PictureError> error_;
    Picture picture_;
    Thumbnail thumbnail_;
    bool finishedNow_ = false;
    // The size a bitmap's header gives the stream it carries, or -1.
    int embeddedWidth_ = -1;
    int embeddedHeight_ = -1;
};
