#include "capture/PortalScreenshot.h"

#include "capture/CaptureErrors.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char *const kPortalService = "org.freedesktop.portal.Desktop";
const char *const kPortalPath = "/org/freedesktop/portal/desktop";
const char *const kScreenshotInterface = "org.freedesktop.portal.Screenshot";
const char *const kRequestInterface = "org.freedesktop.portal.Request";
const char *const kRequestPathStart = "/org/freedesktop/portal/desktop/request/";

// The numbers the Response signal answers with.
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;

// A token of the program's own, different for every request of the process, that ends the path
// of the request object.
QString nextHandleToken()
{
    static std::atomic<unsigned> count{0};
    return QStringLiteral("vrell%1").arg(++count);
}

// The request object's path, as the portal makes it from the caller's unique bus name and the
// token: ":1.42" becomes "1_42".
QString requestPathFor(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QString::fromLatin1(kRequestPathStart) + sender + QLatin1Char('/') + token;
}

// The errors that mean nothing answers for the portal, as against a portal that failed.
bool meansNoPortal(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::Disconnected:
        return true;
    default:
        return false;
    }
}

std::chrono::milliseconds g_answerDeadline = PortalScreenshot::kAnswerDeadline;

bool notBefore(const statx_timestamp &stamp, const timespec &time)
{
    return stamp.tv_sec > time.tv_sec ||
           (stamp.tv_sec == time.tv_sec && static_cast<long>(stamp.tv_nsec) >= time.tv_nsec);
}

} // namespace

void PortalScreenshot::setAnswerDeadline(std::chrono::milliseconds deadline)
{
    g_answerDeadline = deadline;
}

PortalScreenshot::PortalScreenshot(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QMetaObject::invokeMethod(
            this, [this] { finish(std::make_unique<PictureError>(noPortalError())); },
            Qt::QueuedConnection);
        return;
    }
    const QString token = nextHandleToken();
    // The answer may come before the call returns, so the program listens at the path the portal
    // will use before it asks.
    listenAt(requestPathFor(bus, token));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kScreenshotInterface), QStringLiteral("Screenshot"));
    // No parent window: the program's windows are hidden while the screen is read. Not
    // interactive: the whole screen is wanted as it is, without a choice of area.
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false}};
    call << QString() << options;
    // The kernel stamps files with its coarse clock, which may lag the fine one by a tick: by the
    // same clock, the portal's file cannot seem older than the request.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &requestedAt_);
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (!finished_) {
            closeRequest();
            finish(std::make_unique<PictureError>(noPortalAnswerError()));
        }
    });
    deadline_->start(g_answerDeadline);
    // The portal returns the request's path at once; a question to the user is answered later,
    // through the signal.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *done) { handleReply(done); });
}

PortalScreenshot::~PortalScreenshot()
{
    if (!finished_) {
        closeRequest();
    }
}

void PortalScreenshot::closeRequest()
{
    // The portal drops its question to the user. A request whose path is not known yet is
    // closed at the path the program listens at, which a portal that takes the token uses.
    const QString path = requestPath_.isEmpty() ? listenedPath_ : requestPath_;
    if (path.isEmpty()) {
        return;
    }
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), path, QString::fromLatin1(kRequestInterface),
        QStringLiteral("Close")));
}

void PortalScreenshot::discardScreenshot()
{
    if (fileName_.isEmpty()) {
        return;
    }
    const QByteArray local = QFile::encodeName(fileName_);
    struct statx status
    {};
    if (::statx(AT_FDCWD, local.constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_BTIME | STATX_CTIME, &status) != 0 ||
        !S_ISREG(status.stx_mode)) {
        return;
    }
    // Where the file system keeps no birth time, the last change of the file's inode stands for
    // it: no earlier than its birth.
    const statx_timestamp &made =
        (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_ctime;
    if (notBefore(made, requestedAt_)) {
        ::unlink(local.constData());
    }
    fileName_.clear();
}

void PortalScreenshot::handleReply(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (finished_) {
        return;
    }
    if (reply.isError()) {
        finish(std::make_unique<PictureError>(meansNoPortal(reply.error()) ? noPortalError()
                                                                           : portalFailedError()));
        return;
    }
    // Portals older than the handle_token option choose a path of their own.
    requestPath_ = reply.value().path();
    if (requestPath_ != listenedPath_) {
        listenAt(requestPath_);
    }
}

void PortalScreenshot::listenAt(const QString &requestPath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!listenedPath_.isEmpty()) {
        bus.disconnect(QString::fromLatin1(kPortalService), listenedPath_,
                       QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
                       SLOT(handleResponse(uint, QVariantMap)));
    }
    listenedPath_ = requestPath;
    bus.connect(QString::fromLatin1(kPortalService), requestPath,
                QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
                SLOT(handleResponse(uint, QVariantMap)));
}

void PortalScreenshot::handleResponse(uint response, const QVariantMap &results)
{
    if (finished_) {
        return;
    }
    if (response == kResponseCancelled) {
        finish(std::make_unique<PictureError>(captureRefusedError()));
        return;
    }
    if (response != kResponseSuccess) {
        finish(std::make_unique<PictureError>(portalFailedError()));
        return;
    }
    const QString uri = results.value(QStringLiteral("uri")).toString();
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        finish(std::make_unique<PictureError>(notAFileError(uri.toStdString())));
        return;
    }
    fileName_ = url.toLocalFile();
    finish(nullptr);
}

void PortalScreenshot::finish(std::unique_ptr<PictureError> error)
{
    finished_ = true;
    if (deadline_) {
        deadline_->stop();
    }
    error_ = std::move(error);
    if (!listenedPath_.isEmpty()) {
        QDBusConnection::sessionBus().disconnect(QString::fromLatin1(kPortalService), listenedPath_,
                                                 QString::fromLatin1(kRequestInterface),
                                                 QStringLiteral("Response"), this,
                                                 SLOT(handleResponse(uint, QVariantMap)));
    }
    emit finished();
}
