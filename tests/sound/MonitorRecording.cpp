/*
 * Keeps a recording connection open on a thread that stores each piece of samples with its arrival
 * time, while the test's thread asks about spans of that time. The constructor either starts the
 * thread or sets failure_, which is not written again, so it needs no lock. The list of pieces is
 * shared by both threads and is touched only under mutex_.
 */
#include "MonitorRecording.h"

#include "SoundMeasure.h"

#include <cmath>
#include <pulse/error.h>
#include <pulse/simple.h>

namespace {

constexpr int kRate = 48000;
// The server hands over what it recorded every 5 ms, so that arrivals tell the time closely.
constexpr std::uint32_t kPieceFrames = 240;

} // namespace

MonitorRecording::MonitorRecording(const QString &server, const char *source)
{
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = kPieceFrames * sizeof(float);
    int error = 0;
    const QByteArray address = server.toUtf8();
    pa_simple *connection = pa_simple_new(address.constData(), "vrell tests", PA_STREAM_RECORD,
                                          source, "monitor", &format, nullptr, &buffer, &error);
    if (!connection) {
        failure_ = QStringLiteral("cannot record %1: %2")
                       .arg(QString::fromUtf8(source), QString::fromUtf8(pa_strerror(error)));
        return;
    }
    // The thread takes over the connection and frees it when its loop ends. After a failure no
    // thread exists, which is why the destructor asks joinable().
    thread_ = std::thread([this, connection] { record(connection); });
}

MonitorRecording::~MonitorRecording()
{
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void MonitorRecording::record(void *connection)
{
    auto *simple = static_cast<pa_simple *>(connection);
    std::vector<float> samples(kPieceFrames);
    int error = 0;
    while (!stopping_) {
        if (pa_simple_read(simple, samples.data(), samples.size() * sizeof(float), &error) < 0) {
            // The server went away: nothing more arrives.
            break;
        }
        // Locked only after the blocking read has returned, so a query never waits for the server
        // to deliver.
        const std::lock_guard lock(mutex_);
        pieces_.push_back({Clock::now(), samples});
    }
    pa_simple_free(simple);
}

std::vector<float> MonitorRecording::between(Clock::time_point from, Clock::time_point to) const
{
    const std::lock_guard lock(mutex_);
    std::vector<float> samples;
    for (const Piece &piece : pieces_) {
        // Pieces count whole, by arrival: a span from 0 to 10 ms takes those that arrived at 0 and
        // 5 ms, not one at 10 ms.
        if (piece.arrived >= from && piece.arrived < to) {
            samples.insert(samples.end(), piece.samples.begin(), piece.samples.end());
        }
    }
    return samples;
}

double MonitorRecording::level(Clock::time_point from, Clock::time_point to) const
{
    return rms(between(from, to));
}

float MonitorRecording::peak(Clock::time_point from, Clock::time_point to) const
{
    // The qualifier is needed: within the class, peak names the member, which hides the free
    // function.
    return ::peak(between(from, to));
}

std::optional<MonitorRecording::Clock::time_point>
MonitorRecording::firstSoundAfter(Clock::time_point from, float threshold) const
{
    const std::lock_guard lock(mutex_);
    for (const Piece &piece : pieces_) {
        if (piece.arrived < from) {
            continue;
        }
        for (const float sample : piece.samples) {
            if (std::abs(sample) > threshold) {
                // Pieces are stored in order of arrival, so the first hit is the earliest. The
                // time is that of its piece, whichever of the 240 samples was loud.
                return piece.arrived;
            }
        }
    }
    return std::nullopt;
}
