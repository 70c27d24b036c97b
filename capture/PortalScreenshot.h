#pragma once

#include "picture/Picture.h"
#include "picture/PictureErrors.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <ctime>
#include <memory>

class QDBusPendingCallWatcher;
class QTimer;

// One screenshot asked of the desktop portal on the session bus, the way a Wayland client reads
// the screen: it may not read it itself. The portal takes the screenshot, possibly after asking
// the user for permission, writes it to a file and answers with the file's URI.
//
// The request follows the portal's documentation (org.freedesktop.portal.Screenshot and
// org.freedesktop.portal.Request): Screenshot(parent_window, options) returns the path of a
// request object at once, and the answer comes later as that object's Response(response,
// results) signal, with response 0 for success, 1 when the user cancelled and 2 for any other
// end, and the screenshot's "uri" among the results.
//
// finished() is sent once the portal has answered or failed, always after the event at hand. A
// portal that does not answer within the deadline (some never do when they cannot ask the user)
// is given up: the request is closed, and an answer that comes after is not heard.
class PortalScreenshot : public QObject
{
    Q_OBJECT

public:
    explicit PortalScreenshot(QObject *parent = nullptr);
    // A request still under way is closed, so that the portal drops its question to the user.
    ~PortalScreenshot() override;

    bool isFinished() const { return finished_; }
    // Once finished: the failure, or null.
    const PictureError *error() const { return error_.get(); }
    // Once finished without failure: the local file the portal wrote the screenshot to.
    const QString &fileName() const { return fileName_; }
    // Removes that file once it has been read, if it is the portal's own for this request: made
    // after the request was sent. Some portals write screenshots into the user's pictures; the
    // program's were never asked for as files. Any other file stays.
    void discardScreenshot();

    // How long the portal has to answer: long enough for a person to answer its question.
    static constexpr std::chrono::milliseconds kAnswerDeadline{30'000};
    // Another deadline, for tests.
    static void setAnswerDeadline(std::chrono::milliseconds deadline);

signals:
    void finished();

private slots:
    void handleResponse(uint response, const QVariantMap &results);

private:
    void handleReply(QDBusPendingCallWatcher *watcher);
    void listenAt(const QString &requestPath);
    void finish(std::unique_ptr<PictureError> error);
    void closeRequest();

    // When the request was sent, by the clock the kernel stamps new files with.
    timespec requestedAt_{};
    QTimer *deadline_ = nullptr;
    QString requestPath_;
    QString listenedPath_;
    QString fileName_;
    std::unique_ptr<PictureError> error_;
    bool finished_ = false;
};
