#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects what Qt's message handler is given (qWarning() and the like) while it lives, instead of
// letting it reach standard error. One at a time.
class CapturedMessages
{
public:
    CapturedMessages() : previous_(qInstallMessageHandler(&CapturedMessages::collect))
    {
        texts().clear();
    }
    ~CapturedMessages() { qInstallMessageHandler(previous_); }
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

    const QStringList &all() const { return texts(); }
    // The program's own, which begin with its name; Qt's own classes may say more on the way.
    QStringList program() const
    {
        return texts().filter(QRegularExpression(QStringLiteral("^Vrell: ")));
    }

private:
    static QStringList &texts()
    {
        static QStringList collected;
        return collected;
    }
    static void collect(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        texts() << text;
    }

    QtMessageHandler previous_;
};
