#include "capture/PortalScreenshot.h"

#include "capture/CaptureErrors.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QUrl>
#include <QVariant>
#include <atomic>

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

} // namespace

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
    // The portal returns the request's path at once; a question to the user is answered later,
    // through the signal.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *done) { handleReply(done); });
}

PortalScreenshot::~PortalScreenshot()
{
    if (finished_ || requestPath_.isEmpty()) {
        return;
    }
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        QString::fromLatin1(kPortalService), requestPath_, QString::fromLatin1(kRequestInterface),
        QStringLiteral("Close")));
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
    error_ = std::move(error);
    if (!listenedPath_.isEmpty()) {
        QDBusConnection::sessionBus().disconnect(QString::fromLatin1(kPortalService), listenedPath_,
                                                 QString::fromLatin1(kRequestInterface),
                                                 QStringLiteral("Response"), this,
                                                 SLOT(handleResponse(uint, QVariantMap)));
    }
    emit finished();
}
