#include "capture/ScreenCapture.h"

#include "capture/CaptureErrors.h"
#include "capture/PortalScreenshot.h"
#include "capture/X11WindowFrames.h"
#include "files/PictureImage.h"
#include "files/PictureLoad.h"
#include "picture/PictureErrors.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cmath>

namespace {

// How often the X server is asked whether the window manager has taken the windows' frames away.
constexpr std::chrono::milliseconds kLookAgain{2};
// How long the capture waits for that at most. A window manager answers within moments; one that
// hangs must not keep the program's windows hidden for good.
constexpr std::chrono::milliseconds kLongestFrameWait{500};
// What the hidden windows covered is not on the screen yet once they are gone. Without a
// compositor, the X server tells the programs below to draw it again and they do so within a few
// milliseconds; with one, the compositor draws the screen anew at its next frame, 17 ms at 60 Hz.
// The wait covers both with room to spare, and the portal's compositor likewise.
constexpr std::chrono::milliseconds kRedrawTime{50};

} // namespace

ScreenCapture::Method ScreenCapture::methodFor(QStringView platformName, QStringView sessionType)
{
    if (platformName.startsWith(u"wayland")) {
        return Method::Portal;
    }
    if (platformName == u"xcb") {
        return sessionType == u"wayland" ? Method::Portal : Method::XServer;
    }
    return Method::None;
}

ScreenCapture::ScreenCapture(QScreen *screen, const QList<QWidget *> &windows,
                             const PictureLimits &limits, QObject *parent)
    : QObject(parent),
      method_(methodFor(QGuiApplication::platformName(), qEnvironmentVariable("XDG_SESSION_TYPE"))),
      screen_(screen), geometry_(screen->geometry()), limits_(limits)
{
    if (method_ == Method::None) {
        finish(std::make_unique<PictureError>(
            noScreenToReadError(QGuiApplication::platformName().toStdString())));
        return;
    }
    // The frames are found while the windows are still in them: once hidden, a window leaves its
    // frame, which stays on the screen a moment longer.
    if (method_ == Method::XServer) {
        outerWindows_ = X11WindowFrames::outerWindowsOf(windows);
    }
    for (QWidget *window : windows) {
        window->hide();
    }
    if (method_ == Method::Portal) {
        QTimer::singleShot(kRedrawTime, this, [this] { readScreen(); });
        return;
    }
    wait_ = new QTimer(this);
    wait_->setInterval(kLookAgain);
    const QDeadlineTimer deadline(kLongestFrameWait);
    connect(wait_, &QTimer::timeout, this, [this, deadline] {
        if (X11WindowFrames::noneShown(outerWindows_) || deadline.hasExpired()) {
            wait_->stop();
            QTimer::singleShot(kRedrawTime, this, [this] { readScreen(); });
        }
    });
    wait_->start();
}

ScreenCapture::~ScreenCapture() = default;

void ScreenCapture::throwIfFailed() const
{
    if (error_) {
        throw *error_;
    }
}

void ScreenCapture::applyTo(Picture &picture)
{
    Picture replaced;
    replaced.swap(picture_);
    picture.swap(replaced);
}

void ScreenCapture::readScreen()
{
    try {
        // A screen that was unplugged meanwhile shows nothing to read.
        if (!screen_) {
            throw screenNotGivenError();
        }
        if (method_ == Method::XServer) {
            readFromXServer();
        } else {
            askPortal();
        }
    } catch (const PictureError &error) {
        finish(std::make_unique<PictureError>(error));
    }
}

void ScreenCapture::readFromXServer()
{
    const qreal ratio = screen_->devicePixelRatio();
    checkLimits(std::llround(geometry_.width() * ratio), std::llround(geometry_.height() * ratio));
    // Qt asks the X server for this screen's part of the root window, which spans every screen:
    // the area is given from the screen's own top-left, and comes back in device pixels.
    const QImage image =
        screen_->grabWindow(0, 0, 0, geometry_.width(), geometry_.height()).toImage();
    if (image.isNull()) {
        throw screenNotGivenError();
    }
    withMemoryMessage([&] {
        Picture captured = pictureOfImage(image);
        picture_.swap(captured);
    });
    pixelRatio_ = qreal(image.width()) / geometry_.width();
    finish(nullptr);
}

void ScreenCapture::askPortal()
{
    portal_ = std::make_unique<PortalScreenshot>();
    connect(portal_.get(), &PortalScreenshot::finished, this, [this] {
        if (const PictureError *error = portal_->error()) {
            finish(std::make_unique<PictureError>(*error));
            return;
        }
        readScreenshot();
    });
}

void ScreenCapture::readScreenshot()
{
    // The portal's file is read as Open reads a picture: by the sandboxed helper, within the same
    // limits.
    load_ = std::make_unique<PictureLoad>(portal_->fileName(), PictureLoad::Purpose::Picture, 0,
                                          limits_);
    connect(load_.get(), &PictureLoad::finished, this, [this] {
        // The screenshot was made for this capture alone: once read, it goes.
        portal_->discardScreenshot();
        if (const PictureError *error = load_->error()) {
            finish(std::make_unique<PictureError>(screenshotUnreadableError(*error)));
            return;
        }
        Picture screenshot;
        try {
            load_->applyTo(screenshot);
            takeScreenshot(std::move(screenshot));
        } catch (const PictureError &error) {
            finish(std::make_unique<PictureError>(error));
        }
    });
}

void ScreenCapture::takeScreenshot(Picture &&screenshot)
{
    // The portal shows every screen in one picture, laid out as the screens lie, in device pixels:
    // the screens' layout, as Qt knows it, times the device pixel ratio. The capture is the part
    // that shows this screen. A screenshot of another size than the layout's cannot be cut up
    // but by guess, and is refused.
    QRect layout;
    for (const QScreen *screen : screen_ ? screen_->virtualSiblings() : QList<QScreen *>()) {
        layout |= screen->geometry();
    }
    const qreal ratio = screen_ ? screen_->devicePixelRatio() : 1.0;
    const auto device = [ratio](int length) {
        return static_cast<int>(std::lround(length * ratio));
    };
    if (layout.isEmpty() || layout == geometry_) {
        // One screen, which the screenshot shows whole at the density the compositor keeps: that
        // of a fractional scale, which Qt rounds to a whole one, may differ from Qt's own. It is
        // the same in both directions, or the picture is not this screen.
        const qreal shown = qreal(screenshot.width()) / geometry_.width();
        if (screenshot.width() == 0 ||
            std::abs(screenshot.height() - shown * geometry_.height()) > 1.0) {
            throw screenshotLayoutError(screenshot.width(), screenshot.height(),
                                        device(geometry_.width()), device(geometry_.height()));
        }
        picture_.swap(screenshot);
        pixelRatio_ = shown;
        finish(nullptr);
        return;
    }
    if (screenshot.width() != device(layout.width()) ||
        screenshot.height() != device(layout.height())) {
        throw screenshotLayoutError(screenshot.width(), screenshot.height(), device(layout.width()),
                                    device(layout.height()));
    }
    const QRect part(device(geometry_.x() - layout.x()), device(geometry_.y() - layout.y()),
                     device(geometry_.width()), device(geometry_.height()));
    withMemoryMessage([&] {
        Picture shown = pictureOfImage(imageOfPicture(screenshot).copy(part));
        picture_.swap(shown);
    });
    pixelRatio_ = ratio;
    finish(nullptr);
}

void ScreenCapture::checkLimits(std::int64_t width, std::int64_t height) const
{
    switch (limits_.verdict(width, height)) {
    case PictureLimits::Verdict::SideTooLong:
        throw screenTooLongError(limits_.maxSide);
    case PictureLimits::Verdict::MoreThanTheMemory:
        throw screenTooLargeError();
    case PictureLimits::Verdict::Fits:
        break;
    }
}

void ScreenCapture::finish(std::unique_ptr<PictureError> error)
{
    error_ = std::move(error);
    finished_ = true;
    // Sent from an event of its own, so that whoever receives it may delete the capture, and with
    // it whatever sent the answer it was waiting for.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}
