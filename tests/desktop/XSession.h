#pragma once

#include "ChildProcess.h"

#include <QString>
#include <memory>

// A private X server (Xvfb) with a window manager (openbox) for the tests that need real window
// frames, which Qt's offscreen platform does not draw. Both end with the test process.
class XSession
{
public:
    enum class WindowManager
    {
        Openbox,
        // The server alone, for a compositor of its own that runs on it.
        None,
    };

    // Starts the server on a free display, with a screen of this size, and the window manager on
    // it, and points DISPLAY there.
    explicit XSession(WindowManager windowManager = WindowManager::Openbox,
                      const char *screen = "1280x1024x24");

    // Whether the server runs; the window manager may still be starting.
    bool isRunning() const { return !display_.isEmpty(); }
    // What went wrong when the server did not start.
    QString failure() const { return failure_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;
    QString display_;
    QString failure_;
};
