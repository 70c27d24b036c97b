#pragma once

#include <QString>
#include <sys/types.h>

// A private X server (Xvfb) with a window manager (openbox) for the tests that need real window
// frames, which Qt's offscreen platform does not draw. Both run as children of the test process
// and end with it, however it ends.
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Whether the server runs; the window manager may still be starting.
    bool isRunning() const { return !display_.isEmpty(); }
    // The display's name, ":N", for DISPLAY.
    QString display() const { return display_; }
    // What went wrong when the server did not start.
    QString failure() const { return failure_; }

private:
    void startServer();
    void startWindowManager();

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    QString display_;
    QString failure_;
};
