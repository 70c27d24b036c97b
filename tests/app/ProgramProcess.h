#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// What the program answers as a process of its own.
struct Answer
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The tests' environment without any display.
inline QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

// Runs the program with arguments in environment, and waits for its answer.
inline Answer run(const QStringList &arguments,
                  const QProcessEnvironment &environment = withoutDisplay())
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VRELL_PROGRAM), arguments);
    EXPECT_TRUE(program.waitForFinished(30'000));
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}
