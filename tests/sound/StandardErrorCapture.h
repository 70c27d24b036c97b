#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

// Sends what the process writes to standard error, from any thread, into a file while it lives,
// so that a test reads the lines the program said there.
class StandardErrorCapture
{
public:
    StandardErrorCapture() : file_(std::tmpfile())
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        if (file_) {
            dup2(fileno(file_), STDERR_FILENO);
        }
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        if (file_) {
            std::fclose(file_);
        }
    }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // The program's own lines so far, which begin with its name.
    QStringList programLines() const
    {
        if (!file_) {
            return {QStringLiteral("standard error could not be captured")};
        }
        std::fflush(stderr);
        // Opened afresh, so that reading moves no offset that the writers share.
        QFile copy(QStringLiteral("/proc/self/fd/%1").arg(fileno(file_)));
        if (!copy.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("standard error could not be read back")};
        }
        return QString::fromUtf8(copy.readAll())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .filter(QRegularExpression(QStringLiteral("^Vrell: ")));
    }

private:
    std::FILE *file_;
    int saved_ = -1;
};
