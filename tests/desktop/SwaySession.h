#pragma once

#include "ChildProcess.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private wlroots compositor (sway, headless, one output of 1280 x 800) for the cases that only
// a compositor with wlroots' rules shows, such as who gets the keyboard. sway refuses to run as the
// superuser, so it runs as nobody in a runtime folder of its own; the tests connect to it all the
// same. A headless compositor has no keyboard of its own: the session keeps one, wtype's, for as
// long as it runs, as a person's would be; wtype also types on it. It ends with the test process.
class SwaySession
{
public:
    // Starts the compositor, waits until it takes connections and points XDG_RUNTIME_DIR and
    // WAYLAND_DISPLAY there.
    SwaySession();

    bool isRunning() const { return failure_.isEmpty(); }
    QString failure() const { return failure_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<ChildProcess> compositor_;
    std::unique_ptr<ChildProcess> keyboard_;
    QString failure_;
};
