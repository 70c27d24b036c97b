#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Points the program's configuration folder (XDG_CONFIG_HOME) at a temporary folder of the test
// program's own for as long as it lives, so that the settings the windows read and write are
// never the user's, nor left over from another test program. It also points the sound at a server
// that is not there, unless the test program chose one: a test that switches sound on makes no
// noise on the machine's speakers. Made before anything reads the environment.
class PrivateConfiguration
{
public:
    PrivateConfiguration()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.path()));
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
            qputenv("PULSE_SERVER",
                    "unix:" + QFile::encodeName(QDir(folder_.path()).filePath("no-server")));
        }
    }
    PrivateConfiguration(const PrivateConfiguration &) = delete;
    PrivateConfiguration &operator=(const PrivateConfiguration &) = delete;

    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};
