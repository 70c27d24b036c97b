#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// A stand-in for the desktop portal's screenshot interface on the tests' private session bus,
// on a bus connection of its own, as another program's would be. It answers every Screenshot
// request as the test says, the way the portal does: the request's object path at once, then the
// Response signal on that path. It remembers what it was asked.
class StandInPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    // How the portal answers, as the Response signal's first argument says.
    enum class Answer : uint
    {
        Screenshot = 0,
        Refusal = 1,
        Failure = 2,
        // Nothing until answerNow(), as a portal that cannot ask the user.
        Never = 3,
    };

    struct Request
    {
        QString parentWindow;
        QVariantMap options;
    };

    // Takes the portal's name on the bus; until told otherwise, it refuses.
    StandInPortal();
    ~StandInPortal() override;

    // Whether the bus gave it the portal's name.
    bool isRegistered() const { return registered_; }
    void answerWith(Answer answer, const QString &uri = QString());
    // Answers with a screenshot that it writes to fileName once the request has come, as a
    // portal does; and, where besideIt is given, writes the same bytes there too at that moment,
    // a file as new as the screenshot that the answer does not name.
    void answerWithNewFile(const QString &fileName, const QByteArray &bytes,
                           const QString &besideIt = QString());
    // Sends the last request that got no answer its answer now: the screenshot at uri.
    void answerNow(const QString &uri);
    const QList<Request> &requests() const { return requests_; }

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options);

private:
    void respond(const QString &path, Answer answer, const QString &uri);

    QDBusConnection bus_;
    QString newFileName_;
    QByteArray newFileBytes_;
    QString besideNewFile_;
    QString unanswered_;
    bool registered_ = false;
    Answer answer_ = Answer::Refusal;
    QString uri_;
    QList<Request> requests_;
};
