#pragma once

#include "sound/SoundOutput.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <pulse/pulseaudio.h>
#include <string>

class SoundSource;

// The program's sound through the desktop's sound server, PulseAudio or PipeWire's PulseAudio
// service: one playback stream, named after the program with the role of a game's sound, so that
// the desktop's volume control shows and sets it. The audio thread is libpulse's threaded main
// loop: the stream's requests for samples run the mixer there.
//
// The connection and the stream exist only while something sounds. The first news wakes the
// audio thread through an eventfd, the one thing the user-interface thread touches; the stream
// closes, and the connection with it, after a second of silence. Between sounds the audio thread
// sleeps in poll() with nothing to wait for but the eventfd: an idle program wakes nothing.
//
// A missing or vanished server is said once on standard error; the program goes on silently, and
// the next sound after a pause tries again.
class PulseOutput final : public SoundOutput
{
public:
    PulseOutput(SoundSource &source, const SoundIdentity &identity);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    // Starts the audio thread. False, said on standard error, when it cannot.
    bool start();

    void wake() override;

private:
    // Everything below runs on the audio thread, with the main loop's lock held.
    static void onWake(pa_mainloop_api *api, pa_io_event *event, int fd, pa_io_event_flags_t flags,
                       void *self);
    static void onClose(pa_mainloop_api *api, pa_defer_event *event, void *self);
    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onWrite(pa_stream *stream, std::size_t bytes, void *self);
    void connect();
    void openStream();
    void write(std::size_t bytes);
    // Closes the stream and the connection once the callback at hand has returned: libpulse
    // must not free what it is still calling from.
    void closeSoon();
    void close();
    // The server cannot be reached or went away: says so unless already said, and closes.
    void lose(int error);

    SoundSource &source_;
    const std::string applicationName_;
    const std::string applicationId_;
    const std::string iconName_;
    const std::string streamName_;
    pa_threaded_mainloop *loop_ = nullptr;
    pa_mainloop_api *api_ = nullptr;
    bool running_ = false;
    int wakeFd_ = -1;
    pa_io_event *wakeEvent_ = nullptr;
    pa_defer_event *closeEvent_ = nullptr;
    pa_context *context_ = nullptr;
    pa_stream *stream_ = nullptr;
    // From the wake that connects until the stream closes. While it is set, the stream's own
    // requests come often enough to take news, and the user-interface thread need not wake it.
    std::atomic<bool> open_{false};
    bool connected_ = false; // the connection has been ready since it was made
    std::size_t silentFrames_ = 0;
    // When the server was last found missing, and whether that has been said since it was last
    // reached.
    std::optional<std::chrono::steady_clock::time_point> failedAt_;
    bool failureSaid_ = false;
};
