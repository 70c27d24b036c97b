#include "files/SandboxedDecoding.h"

#include "files/LocalFileName.h"
#include "picture/PictureErrors.h"
#include "sandbox/DecodeRequest.h"
#include "sandbox/HelperMessage.h"
#include "sandbox/HelperProcess.h"
#include "sandbox/HelperProgram.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace {

// The helper's name of pixels to convert through a colour profile.
const char *const kProfileFormat = "icc";
// How long a helper that has closed its socket is given to finish ending before it is ended: a
// decoder that crashed is gone in a moment, bubblewrap's own process a moment after.
constexpr int kEndingMilliseconds = 100;

// What a preview may take in all: a thumbnail's decoding, never a picture's.
constexpr std::uint64_t kPreviewMemory = std::uint64_t{64} * 1024 * 1024;
// How long the helper may take: a preview a second or two whatever the file; a picture a few
// seconds to tell its size and start, and then as long as decoding that many pixels takes on a
// slow machine, with room to spare.
constexpr std::chrono::milliseconds kPreviewTime{2000};
constexpr std::chrono::milliseconds kPictureBaseTime{5000};
constexpr std::int64_t kPixelsPerMillisecond = 20'000;
// What the pipe the pixels come through holds at once: the most an unprivileged process may ask
// for by default (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1024 * 1024;

// The memory the helper may decode in: what the limits allow the program, or, for limits bound by
// nothing, the machine's memory.
std::uint64_t decodingMemory(SandboxedDecoding::Purpose purpose, const PictureLimits &limits)
{
    if (purpose == SandboxedDecoding::Purpose::Preview) {
        return kPreviewMemory;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    const std::uint64_t machine =
        pages > 0 && pageSize > 0
            ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
            : std::uint64_t{1} << 40;
    return std::min(limits.memoryBytes, machine);
}

} // namespace

SandboxedDecoding::SandboxedDecoding(int fd, const QByteArray &format, const QString &fileName,
                                     Purpose purpose, int side, const PictureLimits &limits,
                                     QObject *parent)
    : QObject(parent), fileName_(fileName), purpose_(purpose), limits_(limits)
{
    DecodeRequest request;
    request.format = format.toStdString();
    request.side = side;
    start(fd, std::move(request));
}

SandboxedDecoding::SandboxedDecoding(int fd, QSize convertedPixels, const QString &fileName,
                                     Purpose purpose, const PictureLimits &limits, QObject *parent)
    : QObject(parent), fileName_(fileName), purpose_(purpose), limits_(limits)
{
    DecodeRequest request;
    request.format = kProfileFormat;
    request.width = convertedPixels.width();
    request.height = convertedPixels.height();
    start(fd, std::move(request));
}

void SandboxedDecoding::start(int fd, DecodeRequest request)
{
    clock_.start();
    request.purpose = purpose_ == Purpose::Preview ? DecodeRequest::Purpose::Preview
                                                   : DecodeRequest::Purpose::Picture;
    request.maxSide = limits_.maxSide;
    request.memoryBytes = decodingMemory(purpose_, limits_);
    try {
        helper_ = HelperProcess::take(HelperProgram::path());
    } catch (const std::system_error &) {
        fail(cannotReadImageError(localFileName(fileName_)));
        return;
    }
    if (!sendMessage(helper_->socket(), request.message(), fd)) {
        fail(cannotReadImageError(localFileName(fileName_)));
        return;
    }
    armWatchdog(allowedTime(purpose_, 0));
    // Without an application object there is no event loop to wait in; waitForFinished() waits.
    if (QCoreApplication::instance()) {
        notifier_ = new QSocketNotifier(helper_->socket(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            while (step()) {
            }
        });
        watchdog_ = new QTimer(this);
        watchdog_->setSingleShot(true);
        connect(watchdog_, &QTimer::timeout, this, [this] {
            if (!finished_) {
                giveUp(tooLongToReadError(localFileName(fileName_)), Cause::TooMuchWork);
            }
        });
        watchdog_->start(std::max(remaining(), std::chrono::milliseconds(0)));
    }
}

SandboxedDecoding::~SandboxedDecoding()
{
    closePipe();
}

void SandboxedDecoding::waitForFinished()
{
    while (!finished_) {
        const std::chrono::milliseconds left = remaining();
        if (left.count() <= 0) {
            giveUp(tooLongToReadError(localFileName(fileName_)), Cause::TooMuchWork);
            break;
        }
        pollfd readable[2] = {{helper_->socket(), POLLIN, 0}, {pipe_.get(), POLLIN, 0}};
        const int ready = ::poll(readable, pipe_.valid() ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            fail(cannotReadImageError(localFileName(fileName_)));
            break;
        }
        readPipe();
        while (step()) {
        }
    }
}

void SandboxedDecoding::cancel()
{
    if (!finished_) {
        finished_ = true;
        helper_.reset();
        closePipe();
        delete notifier_;
        notifier_ = nullptr;
    }
}

std::chrono::milliseconds SandboxedDecoding::allowedTime(Purpose purpose, std::int64_t pixels)
{
    if (purpose == Purpose::Preview) {
        return kPreviewTime;
    }
    return kPictureBaseTime + std::chrono::milliseconds(pixels / kPixelsPerMillisecond);
}

bool SandboxedDecoding::step()
{
    if (finished_) {
        return false;
    }
    const Received received = receiveMessage(helper_->socket());
    switch (received.status) {
    case Received::Status::Nothing:
        return false;
    case Received::Status::Closed:
        concludeFromEnding();
        return false;
    case Received::Status::Message:
        // The program gives descriptors; it takes none. One that came goes with received.
        helperPeakMemory_ = std::max(helperPeakMemory_, received.message.peakMemoryBytes);
        helperThreads_ = std::max(helperThreads_, received.message.threads);
        handle(received.message);
        return !finished_;
    }
    return false;
}

void SandboxedDecoding::concludeFromEnding()
{
    // The helper ended without a word: its CPU time ran out, or a decoder crashed, or the
    // system-call filter stopped it. One that closed its socket and runs on has broken off the
    // conversation, and is ended before it is waited for.
    const std::optional<HelperProcess::Ending> ending = helper_->awaitEnd(kEndingMilliseconds);
    if (!ending) {
        helper_->kill();
        helper_->ending();
        fail(cannotReadImageError(localFileName(fileName_)));
        return;
    }
    const int signal = ending->helperSignal();
    if (signal == SIGXCPU || signal == SIGKILL) {
        giveUp(tooLongToReadError(localFileName(fileName_)), Cause::TooMuchWork);
    } else {
        fail(cannotReadImageError(localFileName(fileName_)));
    }
}

void SandboxedDecoding::handle(const HelperMessage &message)
{
    try {
        switch (message.kind) {
        case HelperMessage::Kind::Size: {
            // The helper may say anything; it gets memory only for what the limits allow.
            if (message.pictureWidth < 0 || message.pictureHeight < 0 || message.width < 0 ||
                message.height < 0) {
                throw cannotReadImageError(localFileName(fileName_));
            }
            limits_.checkPicture(message.pictureWidth, message.pictureHeight,
                                 localFileName(fileName_));
            if (purpose_ == Purpose::Picture && (message.width != message.pictureWidth ||
                                                 message.height != message.pictureHeight)) {
                throw cannotReadImageError(localFileName(fileName_));
            }
            const std::uint64_t bytes = std::uint64_t{static_cast<std::uint32_t>(message.width)} *
                                        static_cast<std::uint32_t>(message.height) *
                                        sizeof(std::uint32_t);
            // A preview's thumbnail is small, whatever the picture: the helper gets no more
            // memory for it than a preview may take.
            if (purpose_ == Purpose::Preview &&
                (message.width > message.pictureWidth || message.height > message.pictureHeight ||
                 bytes > kPreviewMemory)) {
                throw cannotReadImageError(localFileName(fileName_));
            }
            pictureWidth_ = message.pictureWidth;
            pictureHeight_ = message.pictureHeight;
            width_ = message.width;
            height_ = message.height;
            armWatchdog(allowedTime(purpose_, std::int64_t{pictureWidth_} * pictureHeight_));
            closePipe();
            pixels_ = PixelVector();
            received_ = 0;
            if (bytes == 0) {
                return;
            }
            // Made without values: the pipe fills it.
            pixels_ = withMemoryMessage([&] { return PixelVector(bytes / sizeof(std::uint32_t)); });
            int ends[2] = {-1, -1};
            if (::pipe2(ends, O_CLOEXEC) != 0) {
                throw outOfMemoryError();
            }
            pipe_.reset(ends[0]);
            const UniqueFd writing(ends[1]);
            // A wider pipe takes fewer turns between the two processes; the system may allow less.
            ::fcntl(writing.get(), F_SETPIPE_SZ, kPipeBytes);
            ::fcntl(pipe_.get(), F_SETFL, ::fcntl(pipe_.get(), F_GETFL) | O_NONBLOCK);
            HelperMessage answer;
            answer.kind = HelperMessage::Kind::Memory;
            if (!sendMessage(helper_->socket(), answer, writing.get())) {
                throw cannotReadImageError(localFileName(fileName_));
            }
            if (QCoreApplication::instance()) {
                pipeNotifier_ = new QSocketNotifier(pipe_.get(), QSocketNotifier::Read, this);
                connect(pipeNotifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
            }
            return;
        }
        case HelperMessage::Kind::Done:
            toldDone_ = true;
            // The last pixels may still be in the pipe.
            readPipe();
            return;
        case HelperMessage::Kind::Failure:
            switch (message.failure) {
            case HelperMessage::Failure::TooLarge:
                giveUp(pictureTooLargeError(localFileName(fileName_)), Cause::TooLarge);
                return;
            case HelperMessage::Failure::TooMuchWork:
                giveUp(tooLongToReadError(localFileName(fileName_)), Cause::TooMuchWork);
                return;
            default:
                fail(cannotReadImageError(localFileName(fileName_)));
                return;
            }
        default:
            throw cannotReadImageError(localFileName(fileName_));
        }
    } catch (const PictureError &error) {
        fail(error);
    }
}

void SandboxedDecoding::readPipe()
{
    const std::size_t expected = pixels_.size() * sizeof(std::uint32_t);
    while (pipe_.valid() && received_ < expected) {
        const ssize_t got =
            ::read(pipe_.get(), reinterpret_cast<char *>(pixels_.data()) + received_,
                   expected - received_);
        if (got > 0) {
            received_ += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // Closed short of the picture: the helper failed or ended, which its socket tells.
            closePipe();
        }
    }
    // Nothing more is taken: a helper that went on writing would keep the pipe readable for
    // nothing.
    if (received_ == expected) {
        closePipe();
    }
    if (toldDone_ && !finished_) {
        if (received_ == expected) {
            endWith(nullptr);
        } else if (!pipe_.valid()) {
            // It said it was done and was not.
            fail(cannotReadImageError(localFileName(fileName_)));
        }
    }
}

void SandboxedDecoding::closePipe()
{
    if (pipeNotifier_) {
        // Closed from its own signal, as a rule: it goes once the signal is over.
        pipeNotifier_->setEnabled(false);
        pipeNotifier_->deleteLater();
        pipeNotifier_ = nullptr;
    }
    pipe_.reset();
}

void SandboxedDecoding::giveUp(const PictureError &error, Cause cause)
{
    // A preview that knows the picture's size shows it when the picture was too much work for a
    // thumbnail, or too large by its own header's word; a header that claimed a small picture
    // and then asked for a large one told a size that is not worth showing.
    const bool headerToldTheSize =
        cause == Cause::TooMuchWork || std::uint64_t{static_cast<std::uint32_t>(pictureWidth_)} *
                                               static_cast<std::uint32_t>(pictureHeight_) *
                                               sizeof(std::uint32_t) >
                                           kPreviewMemory;
    if (purpose_ == Purpose::Preview && pictureWidth_ > 0 && pictureHeight_ > 0 &&
        headerToldTheSize) {
        width_ = 0;
        height_ = 0;
        pixels_ = PixelVector();
        endWith(nullptr);
        return;
    }
    fail(error);
}

void SandboxedDecoding::fail(const PictureError &error)
{
    endWith(std::make_unique<PictureError>(error));
}

void SandboxedDecoding::endWith(std::unique_ptr<PictureError> error)
{
    if (finished_) {
        return;
    }
    finished_ = true;
    error_ = std::move(error);
    helper_.reset();
    closePipe();
    if (error_) {
        pixels_ = PixelVector();
    }
    delete notifier_;
    notifier_ = nullptr;
    if (watchdog_) {
        watchdog_->stop();
    }
    if (QCoreApplication::instance()) {
        // Once the picture is taken and shown.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { HelperProgram::decodingOver(); });
    }
    if (QCoreApplication::instance()) {
        // Told once the current event is over, also when the decoding ends while it is made.
        QMetaObject::invokeMethod(this, &SandboxedDecoding::finished, Qt::QueuedConnection);
    }
}

void SandboxedDecoding::armWatchdog(std::chrono::milliseconds allowed)
{
    allowed_ = allowed;
    if (watchdog_) {
        watchdog_->start(std::max(remaining(), std::chrono::milliseconds(0)));
    }
}

std::chrono::milliseconds SandboxedDecoding::remaining() const
{
    return allowed_ - std::chrono::milliseconds(clock_.elapsed());
}
