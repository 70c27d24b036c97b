#pragma once

#include "ChildProcess.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private session bus (dbus-daemon) for the tests of the desktop portal. Nothing answers on it
// but what a test puts there: it starts no service on demand, so a portal installed on the machine
// stays out of the tests. It ends with the test process.
class DBusSession
{
public:
    // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it.
    DBusSession();

    bool isRunning() const { return failure_.isEmpty(); }
    // What went wrong when the bus did not start.
    QString failure() const { return failure_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<ChildProcess> daemon_;
    QString failure_;
};
