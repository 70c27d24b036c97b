#pragma once

#include "ChildProcess.h"
#include "XSession.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private Wayland compositor (Weston, headless) for the tests of the program on Qt's Wayland
// platform. It ends with the test process.
class WestonSession
{
public:
    // Starts the compositor in a runtime folder of its own, with one headless output of 1024 x 768,
    // waits until it takes connections and points XDG_RUNTIME_DIR and WAYLAND_DISPLAY there.
    WestonSession();

    // Two outputs side by side, 1280 x 800 and 1024 x 768 of the compositor's pixels, each at
    // this scale, for the cases of several screens. The compositor runs on its X11 back end in a
    // private X server, which also gives it a keyboard that xdotool types on.
    struct TwoOutputs
    {
        int scale = 1;
    };
    explicit WestonSession(TwoOutputs outputs);

    bool isRunning() const { return failure_.isEmpty(); }
    // What went wrong when the compositor did not start.
    QString failure() const { return failure_; }

private:
    void start(std::initializer_list<const char *> backend);

    std::unique_ptr<XSession> xServer_;
    QTemporaryDir runtimeFolder_;
    std::unique_ptr<ChildProcess> compositor_;
    QString failure_;
};
