#include "sound/pulse/PulseOutput.h"

#include "sound/SoundFormat.h"
#include "sound/SoundSource.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/eventfd.h>
#include <type_traits>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The stream asks for samples to hold 40 ms ahead, the server's buffers included, and refills
// every 10 ms: a new cut reaches the server within the refill's time and is heard within the
// buffer's, the mixer runs a hundred times a second while anything sounds, and a busy desktop
// that holds the audio thread back for a few tens of milliseconds does not make the sound stutter.
constexpr auto kBuffered = 40ms;
constexpr auto kRefill = 10ms;
// How long the stream stays open over silence before it closes: long enough that the pauses
// between strokes of a cut do not reopen it each time.
constexpr auto kSilenceBeforeClosing = 1s;
// A server found missing is not tried again before this time has passed: the moves of one cut
// would otherwise each try.
constexpr auto kRetryPause = 1s;
// The stream's role, so that the desktop counts it among the programs' streams, not among the
// desktop's own alerts.
const char *const kMediaRole = "game";
const char *const kThreadName = "vrell-sound";

std::uint32_t bytesIn(std::chrono::microseconds duration)
{
    return static_cast<std::uint32_t>(framesIn(duration) * kChannels * sizeof(float));
}

PulseOutput &outputOf(void *self)
{
    return *static_cast<PulseOutput *>(self);
}

} // namespace

PulseOutput::PulseOutput(SoundSource &source, const SoundIdentity &identity)
    : source_(source), applicationName_(identity.applicationName),
      applicationId_(identity.applicationId), iconName_(identity.iconName),
      streamName_(identity.streamName)
{}

PulseOutput::~PulseOutput()
{
    // The thread stops first: once it is gone, no wake still pending and no news can connect the
    // stream again while it is being closed, and closing needs no lock.
    if (running_) {
        pa_threaded_mainloop_stop(loop_);
    }
    close();
    // The main loop frees the events it still holds.
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

bool PulseOutput::start()
{
    loop_ = pa_threaded_mainloop_new();
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!loop_ || wakeFd_ < 0) {
        std::fprintf(stderr, "Vrell: cannot start the sound's thread: %s; no sound\n",
                     loop_ ? std::strerror(errno) : "out of memory");
        return false;
    }
    // The events are made before the thread runs, so that nothing needs the lock yet.
    api_ = pa_threaded_mainloop_get_api(loop_);
    wakeEvent_ = api_->io_new(api_, wakeFd_, PA_IO_EVENT_INPUT, &PulseOutput::onWake, this);
    closeEvent_ = api_->defer_new(api_, &PulseOutput::onClose, this);
    api_->defer_enable(closeEvent_, 0);
    pa_threaded_mainloop_set_name(loop_, kThreadName);
    if (pa_threaded_mainloop_start(loop_) < 0) {
        std::fputs("Vrell: cannot start the sound's thread; no sound\n", stderr);
        return false;
    }
    running_ = true;
    return true;
}

void PulseOutput::wake()
{
    // Sequentially consistent, as the audio thread's store: see close().
    if (open_.load()) {
        return;
    }
    const std::uint64_t one = 1;
    // An eventfd never blocks a write of 1 (it would only at a count near 2^64), and the thread
    // that reads it wakes once for any number of writes.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void PulseOutput::onWake(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *self)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
    PulseOutput &output = outputOf(self);
    if (output.open_.load() || !output.source_.hasNews()) {
        return;
    }
    if (output.failedAt_ && std::chrono::steady_clock::now() - *output.failedAt_ < kRetryPause) {
        output.source_.dropNews();
        return;
    }
    output.connect();
}

void PulseOutput::connect()
{
    open_.store(true);
    connected_ = false;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName_.c_str());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, applicationId_.c_str());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, iconName_.c_str());
    context_ = pa_context_new_with_proplist(api_, applicationName_.c_str(), properties);
    pa_proplist_free(properties);
    if (!context_) {
        lose(PA_ERR_INTERNAL);
        return;
    }
    pa_context_set_state_callback(context_, &PulseOutput::onContextState, this);
    // No server of its own: a desktop without one stays without one.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        lose(pa_context_errno(context_));
    }
}

void PulseOutput::onContextState(pa_context *context, void *self)
{
    PulseOutput &output = outputOf(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        output.connected_ = true;
        output.failedAt_.reset();
        output.failureSaid_ = false;
        output.openStream();
        break;
    case PA_CONTEXT_FAILED:
        output.lose(pa_context_errno(context));
        break;
    default:
        break;
    }
}

void PulseOutput::openStream()
{
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kSampleRate, kChannels};
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, kMediaRole);
    stream_ =
        pa_stream_new_with_proplist(context_, streamName_.c_str(), &format, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream_) {
        lose(pa_context_errno(context_));
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::onWrite, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = bytesIn(kBuffered);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = bytesIn(kRefill);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    // The latency asked for is the whole way to the speaker, the server's buffers included.
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        lose(pa_context_errno(context_));
    }
}

void PulseOutput::onStreamState(pa_stream *stream, void *self)
{
    PulseOutput &output = outputOf(self);
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED) {
        output.lose(pa_context_errno(output.context_));
    }
}

void PulseOutput::onWrite(pa_stream *, std::size_t bytes, void *self)
{
    outputOf(self).write(bytes);
}

void PulseOutput::write(std::size_t bytes)
{
    const std::size_t frameBytes = kChannels * sizeof(float);
    while (bytes >= frameBytes) {
        // The samples are mixed straight into the server's memory, where it has some to share.
        void *data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) {
            lose(pa_context_errno(context_));
            return;
        }
        size -= size % frameBytes;
        const std::size_t frames = size / frameBytes;
        const SoundSource::Mix mix = source_.mix(static_cast<float *>(data), frames);
        if (pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            lose(pa_context_errno(context_));
            return;
        }
        bytes -= size;
        if (mix == SoundSource::Mix::SwitchedOff) {
            closeSoon();
            return;
        }
        silentFrames_ = mix == SoundSource::Mix::Silent ? silentFrames_ + frames : 0;
        if (silentFrames_ >= framesIn(kSilenceBeforeClosing)) {
            closeSoon();
            return;
        }
    }
}

void PulseOutput::closeSoon()
{
    api_->defer_enable(closeEvent_, 1);
}

void PulseOutput::onClose(pa_mainloop_api *api, pa_defer_event *event, void *self)
{
    api->defer_enable(event, 0);
    PulseOutput &output = outputOf(self);
    output.close();
    // News that came while the stream was closing found it open and did not wake the thread: it
    // is taken now, unless the server has just been found missing.
    if (!output.failedAt_ && output.source_.hasNews()) {
        output.connect();
    }
}

void PulseOutput::close()
{
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    silentFrames_ = 0;
    // Sequentially consistent, like the events' stores: either the user-interface thread sees
    // the stream closed and wakes this thread, or this thread sees its news in onClose().
    open_.store(false);
}

void PulseOutput::lose(int error)
{
    if (!failureSaid_) {
        failureSaid_ = true;
        std::fprintf(stderr, "Vrell: %s: %s; the program goes on without sound\n",
                     connected_ ? "the sound server went away" : "no sound server",
                     pa_strerror(error));
    }
    failedAt_ = std::chrono::steady_clock::now();
    connected_ = false;
    // What was to be heard meanwhile is past; it must not sound when the server comes back.
    source_.dropNews();
    closeSoon();
}

// The module's entry point, the one name it shows: SoundModule looks it up by name.
extern "C" __attribute__((visibility("default"))) SoundOutput *
vrellCreateSoundOutput(SoundSource &source, const SoundIdentity &identity)
{
    static_assert(std::is_same_v<decltype(vrellCreateSoundOutput), CreateSoundOutput>);
    try {
        auto output = std::make_unique<PulseOutput>(source, identity);
        return output->start() ? output.release() : nullptr;
    } catch (const std::bad_alloc &) {
        std::fputs("Vrell: no memory for the sound; no sound\n", stderr);
        return nullptr;
    }
}
