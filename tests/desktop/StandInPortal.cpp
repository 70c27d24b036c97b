/*
 * Plays the answering side of a D-Bus screenshot request. A test stores the answer first;
 * Screenshot() then records the call, returns the request path and queues respond(), which emits
 * the Response signal with the stored answer. Under Answer::Never the path is kept instead, until
 * answerNow() responds on it.
 */
#include "StandInPortal.h"

#include <QDBusMessage>
#include <QFile>
#include <QMetaObject>
#include <QUrl>
#include <QVariant>

namespace {

const char *const kConnectionName = "vrell-stand-in-portal";
const char *const kService = "org.freedesktop.portal.Desktop";
const char *const kPath = "/org/freedesktop/portal/desktop";

} // namespace

StandInPortal::StandInPortal()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QString::fromLatin1(kConnectionName)))
{
    registered_ =
        bus_.isConnected() && bus_.registerService(QString::fromLatin1(kService)) &&
        bus_.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAllSlots);
}

StandInPortal::~StandInPortal()
{
    bus_.unregisterObject(QString::fromLatin1(kPath));
    bus_.unregisterService(QString::fromLatin1(kService));
    // bus_ still refers to the connection, so it closes only once that member is destroyed too.
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnectionName));
}

void StandInPortal::answerWith(Answer answer, const QString &uri)
{
    answer_ = answer;
    uri_ = uri;
    // Without this, a plain answer would still write the files of an earlier answerWithNewFile().
    newFileName_.clear();
    besideNewFile_.clear();
}

void StandInPortal::answerWithNewFile(const QString &fileName, const QByteArray &bytes,
                                      const QString &besideIt)
{
    answerWith(Answer::Screenshot, QUrl::fromLocalFile(fileName).toString());
    // Set after answerWith(), which clears both names.
    newFileName_ = fileName;
    newFileBytes_ = bytes;
    besideNewFile_ = besideIt;
}

void StandInPortal::answerNow(const QString &uri)
{
    respond(unanswered_, Answer::Screenshot, uri);
}

void StandInPortal::respond(const QString &path, Answer answer, const QString &uri)
{
    QDBusMessage response = QDBusMessage::createSignal(
        path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    QVariantMap results;
    // The other answers carry an empty map.
    if (answer == Answer::Screenshot) {
        results.insert(QStringLiteral("uri"), uri);
    }
    response << static_cast<uint>(answer) << results;
    bus_.send(response);
}

QDBusObjectPath StandInPortal::Screenshot(const QString &parentWindow, const QVariantMap &options)
{
    requests_.append({parentWindow, options});
    // The request's path, as the portal's documentation lays it down: the caller's unique name
    // without its colon and with its dots as underscores, then the caller's token.
    QString sender = message().service();
    // A caller named :1.42 becomes 1_42, so with the token t1 the path ends in request/1_42/t1.
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
                         QLatin1Char('/') +
                         options.value(QStringLiteral("handle_token")).toString();
    if (answer_ == Answer::Never) {
        unanswered_ = path;
        return QDBusObjectPath(path);
    }
    // Both files are written and closed before the Response is queued, so the caller finds them
    // when it follows the uri. An empty name, as when nothing goes beside the screenshot, is
    // skipped.
    for (const QString &name : {newFileName_, besideNewFile_}) {
        QFile file(name);
        if (!name.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(newFileBytes_);
        }
    }
    // The answer follows the reply, as a user's would.
    QMetaObject::invokeMethod(
        this, [this, path, answer = answer_, uri = uri_] { respond(path, answer, uri); },
        Qt::QueuedConnection);
    return QDBusObjectPath(path);
}
