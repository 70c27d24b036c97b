#pragma once

#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "picture/PictureLimits.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

class PictureLoad;
class PortalScreenshot;
class QTimer;
class QWidget;

// Capturing what one screen shows without the program's own windows, as a picture of one pixel
// per device pixel of the screen. The windows are hidden first, and the screen is read once they
// are gone from it: on X11 from the X server, once the window manager has taken their frames away
// and what they covered has been drawn again; on Wayland, where a client may not read the screen,
// through the desktop portal, which may ask the user first. Where the screen cannot be read at
// all, the capture fails at once and hides nothing.
//
// finished() is sent once the capture is over, also when it was over at once (then after the
// event at hand). The caller shows the windows again when it wants them back.
class ScreenCapture : public QObject
{
    Q_OBJECT

public:
    // How a program reads the screen.
    enum class Method
    {
        XServer,
        Portal,
        None,
    };
    // The method for Qt's platform (platformName) in a desktop session of sessionType
    // (XDG_SESSION_TYPE). An X11 client of a Wayland desktop (Xwayland) sees only the other X11
    // clients, so there the portal reads the screen too.
    static Method methodFor(QStringView platformName, QStringView sessionType);

    ScreenCapture(QScreen *screen, const QList<QWidget *> &windows, const PictureLimits &limits,
                  QObject *parent = nullptr);
    ~ScreenCapture() override;

    bool isFinished() const { return finished_; }
    // Throws the failure, if there was one, with the message the user reads.
    void throwIfFailed() const;
    // Once finished without failure: replaces picture with the capture.
    void applyTo(Picture &picture);
    // The screen's area in the coordinates of the program's windows.
    QRect screenGeometry() const { return geometry_; }
    // Once finished without failure: how many of the capture's pixels a pixel of the program's
    // windows covers along each side, the screen's device pixel ratio.
    qreal pixelRatio() const { return pixelRatio_; }

signals:
    void finished();

private:
    void waitUntilHidden();
    void readScreen();
    void readFromXServer();
    void askPortal();
    void readScreenshot();
    void takeScreenshot(Picture &&screenshot);
    // Checks a capture of width x height pixels against the limits.
    void checkLimits(std::int64_t width, std::int64_t height) const;
    void finish(std::unique_ptr<PictureError> error);

    Method method_;
    QPointer<QScreen> screen_;
    QRect geometry_;
    PictureLimits limits_;
    std::vector<std::uint32_t> outerWindows_;
    QTimer *wait_ = nullptr;
    std::unique_ptr<PortalScreenshot> portal_;
    std::unique_ptr<PictureLoad> load_;
    Picture picture_;
    qreal pixelRatio_ = 1;
    std::unique_ptr<PictureError> error_;
    bool finished_ = false;
};
