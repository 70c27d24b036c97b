#pragma once

#include "ChildProcess.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private Wayland compositor (Weston, headless) for the tests of the program on Qt's Wayland
// platform. It ends with the test process.
class WestonSession
{
public:
    // Starts the compositor in a runtime folder of its own, waits until it takes connections and
    // points XDG_RUNTIME_DIR and WAYLAND_DISPLAY there.
    WestonSession();

    bool isRunning() const { return failure_.isEmpty(); }
    // What went wrong when the compositor did not start.
    QString failure() const { return failure_; }

private:
    QTemporaryDir runtimeFolder_;
    std::unique_ptr<ChildProcess> compositor_;
    QString failure_;
};
