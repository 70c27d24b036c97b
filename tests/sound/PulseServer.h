#pragma once

#include "tests/desktop/ChildProcess.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A PulseAudio server of the test's own, with one null sink, whose monitor a test records, on a
// socket in a temporary folder: the tests hear exactly what the program plays and nothing else,
// and never reach the machine's own sound server. Its home, configuration and runtime folders are
// the temporary folder too, so that it writes nothing of the user's. It ends with the test.
class PulseServer
{
public:
    // The sink that plays into nothing, and its monitor, which records what it plays.
    static constexpr const char *kSink = "vrell_test";
    static constexpr const char *kMonitor = "vrell_test.monitor";

    // Starts the server and waits until it answers. Its sink is suspended until resumeSink().
    PulseServer();

    bool isRunning() const { return running_; }
    QString failure() const { return failure_; }
    // Where clients reach it, as PULSE_SERVER names it.
    QString address() const;

    // Ends the server at once, as when it crashes or the desktop's session restarts it.
    void stop();
    // Starts it again on the same socket, and waits until it answers.
    void start();
    // Lets the sink play. A null sink, once playing, works two seconds ahead of time until a
    // client asks for less: a recording of its monitor made after that would hear everything two
    // seconds late. So the sink stays suspended until the recording has begun.
    void resumeSink();

    // What the server's own command line tool lists: the playback streams and the connected
    // programs, with their properties.
    QString sinkInputs() const;
    QString clients() const;

private:
    QString pactl(const QStringList &arguments) const;

    QTemporaryDir folder_;
    std::unique_ptr<ChildProcess> server_;
    bool running_ = false;
    QString failure_;
};
